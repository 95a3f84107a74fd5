/*
 * Serves monotonic microseconds and 1/60 s ticks from a replaceable source, falling back to a
 * steady clock counted from its first reading. ManualClock installs a source that reads its own
 * counter, and empties the source again when destroyed. Date seconds come from a replaceable
 * function or from the local time.
 */
#include "framework/Clock.h"

#include <chrono>
#include <ctime>

namespace fw {
namespace {

ClockSource& Source() {
  static ClockSource source;
  return source;
}

int64_t RealMicroseconds() {
  // Fixed at the first call, so real time reads 0 at the first query, not at process start.
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

std::function<double()>& DateSource() {
  static std::function<double()> source;
  return source;
}

}  // namespace

int64_t Microseconds() {
  if (Source()) return Source()();
  return RealMicroseconds();
}

int32_t Ticks() {
  // Worked: 1000000 us gives 60 + 1 = 61; 0 gives 1.
  int64_t t = Microseconds() * 60 / 1000000 + 1;
  if (t < 1) t = 1;
  if (t > 2147483647) t = 2147483647;
  return static_cast<int32_t>(t);
}

void SetClockSource(ClockSource source) { Source() = std::move(source); }

ManualClock::ManualClock(int64_t start) : now_(start) {
  SetClockSource([this] { return now_; });
}

ManualClock::~ManualClock() { SetClockSource(nullptr); }

double Date::TotalSeconds() {
  if (DateSource()) return DateSource()();
  // 2082844800 s lie between 1904-01-01 and 1970-01-01.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Adding tm_gmtoff counts local rather than UTC seconds.
  return static_cast<double>(now) + static_cast<double>(local.tm_gmtoff) + 2082844800.0;
}

void Date::SetSource(std::function<double()> source) { DateSource() = std::move(source); }

}  // namespace fw
