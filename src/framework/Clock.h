// Process clocks. Both can be replaced, so that tests (and the headless
// backend) decide what time it is.
#pragma once

#include <cstdint>
#include <functional>

namespace fw {

// Monotonic microseconds since the clock's start.
int64_t Microseconds();

// 1/60 s since the process started, plus 1: never 0 and fits an Int32 for
// over a year of running.
int32_t Ticks();

// A clock source answers monotonic microseconds. Passing an empty function
// restores the real clock.
using ClockSource = std::function<int64_t()>;
void SetClockSource(ClockSource source);

// A clock that only moves when told to; installs itself while it lives.
class ManualClock {
 public:
  explicit ManualClock(int64_t startMicroseconds = 0);
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  int64_t Now() const { return now_; }
  void AdvanceMicroseconds(int64_t us) { now_ += us; }
  void AdvanceTicks(int64_t ticks) { now_ += (ticks * 1000000 + 59) / 60; }
  void AdvanceMilliseconds(int64_t ms) { now_ += ms * 1000; }
  void Set(int64_t us) { now_ = us; }

 private:
  int64_t now_;
};

// Wall-clock date.
struct Date {
  // Seconds since 1904-01-01 00:00:00 local time, as the classic date did.
  static double TotalSeconds();
  // Can be replaced for tests; empty restores the real date.
  static void SetSource(std::function<double()> source);
};

}  // namespace fw
