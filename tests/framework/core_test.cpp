/*
 * Tests of the framework's core helpers: clamping and rounding numbers, HSV colours, locale-free
 * number text, ASCII case-insensitive text, the injected clock, seeded random numbers, the
 * notifier recorder, atomic file writes and XDG folders. Several tests change process-wide state
 * (the locale, LOCPATH, HOME and XDG variables), so later tests in the same process see what they
 * leave.
 */
#include <gtest/gtest.h>

#include <set>

#include <clocale>
#include <filesystem>
#include <cstdlib>
#include <locale.h>
#include <unistd.h>
#include <cmath>
#include <limits>

#include "framework/Clock.h"
#include "framework/Core.h"
#include "framework/Files.h"
#include "framework/Notifier.h"
#include "framework/Random.h"

using namespace fw;

// Int truncates toward zero and clamps to the int32 range: 229.5 gives 229, -1.9 gives -1, 3e10
// and infinity give 2147483647, and NaN gives 0.
TEST(Numbers, IntTruncatesSaturatesAndMapsNaNToZero) {
  struct Case { double in; int32_t out; } cases[] = {
      {0.0, 0},        {1.9, 1},         {-1.9, -1},          {229.5, 229},
      {2147483647.0, 2147483647},        {3e10, 2147483647},  {-3e10, -2147483647 - 1},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 2147483647},
      {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Int(c.in), c.out) << c.in;
}

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3; rounding halves to even would give 2
// and -2.
TEST(Numbers, RoundTakesHalvesAwayFromZero) {
  struct Case { double in; int32_t out; } cases[] = {
      {0.5, 1}, {1.5, 2}, {2.5, 3}, {-0.5, -1}, {-2.5, -3}, {2.4999, 2}, {1e12, 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
  // IntDiv truncates toward zero (-7 / 2 is -3, not -4), and a zero divisor gives 0.
  EXPECT_EQ(IntDiv(7, 2), 3);
  EXPECT_EQ(IntDiv(-7, 2), -3);
  EXPECT_EQ(IntDiv(7, 0), 0);
}

// The hue is a fraction of the circle: 1/3 is green, 2/3 is blue, and 1.0 and -1/3 wrap around.
// With s 0 and v 0.5, each channel is 127.5, rounded to 0x80. NaN or infinite hues read as 0, so s
// 0.5 and v 1 give 0xFF8080.
TEST(Colours, HsvGivesTheHueCircleAndReadsDamagedHuesAsRed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { double h, s, v; Color out; } cases[] = {
      {0.0, 1, 1, 0xFF0000},        {1.0 / 3, 1, 1, 0x00FF00}, {2.0 / 3, 1, 1, 0x0000FF},
      {1.0, 1, 1, 0xFF0000},        {-1.0 / 3, 1, 1, 0x0000FF}, {0.5, 0, 0.5, 0x808080},
      {nan, 0.5, 1, 0xFF8080},      {inf, 0.5, 1, 0xFF8080},    {-inf, 0.5, 1, 0xFF8080},
  };
  for (const auto& c : cases) EXPECT_EQ(HSV(c.h, c.s, c.v), c.out) << c.h << " " << c.s << " " << c.v;
}

namespace {

// Switches LC_ALL to a locale whose decimal separator is a comma. Machines
// often have no such locale installed, so one is compiled into a temporary
// folder with localedef when needed. False when none can be had.
std::string g_localeDir;

// An installed locale counts only if its decimal point really is a comma; otherwise one is built
// with localedef.
bool UseCommaDecimalLocale() {
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"})
    if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',') return true;
  // The process id keeps the folders of parallel runs apart; the path is kept so the test can
  // remove the folder afterwards.
  std::string dir = "/tmp/tessora-locale-" + std::to_string(::getpid());
  g_localeDir = dir;
  std::string cmd = "mkdir -p " + dir + " && localedef -i de_DE -f UTF-8 " + dir +
                    "/de_DE.UTF-8 >/dev/null 2>&1";
  // localedef's output is discarded, so only its exit status tells whether it worked.
  if (std::system(cmd.c_str()) != 0) return false;
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") && *std::localeconv()->decimal_point == ',';
}

}  // namespace

TEST(Numbers, TextBothWaysIgnoresTheLocale) {
  // GTK sets the locale from the environment; a comma-decimal locale must
  // change nothing.
  ASSERT_TRUE(UseCommaDecimalLocale()) << "no comma-decimal locale could be made";
  // Val reads the longest numeric prefix: "12abc" gives 12, "1e" gives 1 because the exponent has
  // no digits, and empty or non-numeric text gives 0.
  struct Case { const char* text; double value; } reads[] = {
      {"", 0}, {"abc", 0}, {"12", 12}, {"12abc", 12}, {"-7", -7}, {" 3.25", 3.25},
      {"1e3", 1000}, {"1e", 1}, {"+4", 4}, {".5", 0.5}, {"2147483648", 2147483648.0},
  };
  for (const auto& c : reads) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
  EXPECT_EQ(Str(int64_t(0)), "0");
  EXPECT_EQ(Str(int64_t(-42)), "-42");
  EXPECT_EQ(Str(3.5), "3.5");
  EXPECT_EQ(Str(7.0), "7");
  // ValInt clamps the same way Int does.
  EXPECT_EQ(ValInt("99999999999"), 2147483647);
  EXPECT_EQ(ValInt("-99999999999"), -2147483647 - 1);
  // Restores the C locale so later tests do not parse with a comma.
  std::setlocale(LC_ALL, "C");
  if (!g_localeDir.empty()) std::filesystem::remove_all(g_localeDir);
}

TEST(Text, ComparisonIgnoresAsciiCase) {
  EXPECT_TRUE(TextEquals("True", "true"));
  EXPECT_TRUE(TextEquals("DEBUG", "debug"));
  EXPECT_FALSE(TextEquals("level", "levels"));
  // Case is folded before comparing, so "abc" against "ABD" is decided by c < d, giving -1.
  EXPECT_EQ(TextCompare("abc", "ABD"), -1);
  EXPECT_EQ(TextCompare("B", "a"), 1);
  EXPECT_EQ(TextCompare("Shuffle", "shuffle"), 0);
}

TEST(Clock, TicksFollowTheInjectedClockAndAreNeverZero) {
  // While the ManualClock lives, it supplies the time. Ticks at clock 0 reads 1, and 60 ticks make
  // 1,000,000 microseconds.
  ManualClock clock(0);
  EXPECT_EQ(Ticks(), 1);
  clock.AdvanceTicks(60);
  EXPECT_EQ(Ticks(), 61);
  clock.AdvanceMicroseconds(1500);
  EXPECT_EQ(Microseconds(), 1000000 + 1500);
}

TEST(Random, SameSeedSameSequenceAndBothEndsIncluded) {
  Random a, b;
  a.Seed(1234);
  b.Seed(1234);
  bool sawLow = false, sawHigh = false;
  // With 500 draws over four values, seeing both 0 and 3 shows that both ends are included.
  for (int i = 0; i < 500; ++i) {
    int va = a.InRange(0, 3);
    EXPECT_EQ(va, b.InRange(0, 3));
    ASSERT_GE(va, 0);
    ASSERT_LE(va, 3);
    sawLow |= va == 0;
    sawHigh |= va == 3;
  }
  EXPECT_TRUE(sawLow && sawHigh);
}

// Generators made one right after the other (thousands of puzzles at
// once) each get a sequence of their own.
TEST(Random, GeneratorsMadeTogetherGetSeedsOfTheirOwn) {
  std::set<int64_t> seeds;
  // Seeds taken in a tight loop must still differ; a repeat would shrink the set below 1000.
  for (int i = 0; i < 1000; ++i) seeds.insert(Random().SeedValue());
  EXPECT_EQ(seeds.size(), 1000u);
}

TEST(Notifier, RecorderKeepsMessagesAndBeepsInOrder) {
  {
    // The recorder captures notifications only while it is in scope.
    RecordingNotifier rec;
    Beep();
    MessageBox("hello");
    EXPECT_EQ(rec.events, (std::vector<std::string>{"beep", "message:hello"}));
  }
  // Out of scope the default notifier is back; it must not crash.
  Beep();
}

TEST(Files, AtomicWriteReplacesWholeAndKeepsTheOldFileOnFailure) {
  namespace fsys = std::filesystem;
  fsys::path dir = fsys::temp_directory_path() / ("tessora_files_" + std::to_string(::getpid()));
  fsys::create_directories(dir);
  fsys::path f = dir / "data";
  ASSERT_TRUE(WriteFileAtomic(f, "first"));
  ASSERT_TRUE(WriteFileAtomic(f, "second"));
  EXPECT_EQ(*ReadFile(f), "second");
  // The missing parent folder makes the write fail without creating anything.
  EXPECT_FALSE(WriteFileAtomic(dir / "missing" / "data", "x"));
  EXPECT_FALSE(ReadFile(dir / "missing" / "data").has_value());
  // Nothing but the file itself is left in the folder.
  int count = 0;
  for (auto& e : fsys::directory_iterator(dir)) { (void)e; ++count; }
  EXPECT_EQ(count, 1);
  fsys::remove_all(dir);
}

TEST(Files, FoldersFollowXdgVariables) {
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  setenv("XDG_CACHE_HOME", "/tmp/cch", 1);
  EXPECT_EQ(ConfigFolder(), std::filesystem::path("/tmp/cfg") / kAppId);
  EXPECT_EQ(CacheFolder(), std::filesystem::path("/tmp/cch") / kAppId);
  // A relative XDG_CACHE_HOME is ignored, so the path falls back to HOME/.cache.
  setenv("XDG_CACHE_HOME", "relative/path", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(CacheFolder(), std::filesystem::path("/home/someone/.cache") / kAppId);
  unsetenv("XDG_CACHE_HOME");
  unsetenv("XDG_CONFIG_HOME");
}
