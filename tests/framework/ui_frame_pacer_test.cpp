// The pacing rule of direct presentations: at most one frame per refresh of
// the display, on a grid of refreshes that at 60 Hz coincides with the ticks.
#include <gtest/gtest.h>

#include <set>

#include "framework/Clock.h"
#include "framework/ui/FramePacer.h"

namespace {

using fw::FramePacer;

TEST(FramePacer, AFrameWaitsOnlyWhenItsRefreshAlreadyShowedOne) {
  constexpr int64_t kNone = -1;
  constexpr int64_t k400Days = 400LL * 86400 * 1000000;
  struct Case {
    const char* what;
    int milliHertz;
    int64_t lastFrame;  // kNone: nothing presented yet
    int64_t arrival;
    int64_t wait;  // 0: drawn at once
  } cases[] = {
      {"the first frame goes at once", 60000, kNone, 5000, 0},
      {"early in the same refresh", 60000, 0, 1000, 15667},
      {"the last microsecond of that refresh", 60000, 0, 16666, 1},
      {"the next refresh has begun", 60000, 0, 16667, 0},
      {"a frame late in a refresh does not hold back the next refresh", 60000, 16000, 17000, 0},
      {"two frames in refresh 1", 60000, 17000, 33000, 334},
      {"after a long pause", 60000, 0, 5000000, 0},
      {"unknown rate: 60 Hz", 0, 0, 1000, 15667},
      {"a rate far too low reads as unknown", 1, 0, 1000, 15667},
      {"a rate far too high reads as unknown", 5000000, 0, 1000, 15667},
      {"59.95 Hz", 59950, 0, 16670, 11},
      {"144 Hz", 144000, 0, 5000, 1945},
      {"144 Hz, next refresh", 144000, 0, 7000, 0},
      {"30 Hz", 30000, 0, 20000, 13334},
      {"1000 Hz after 400 days", 1000000, k400Days, k400Days + 400, 600},
      {"60 Hz after 400 days", 60000, k400Days, k400Days + 400, 16267},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer;
    pacer.SetRefreshRate(c.milliHertz);
    if (c.lastFrame != kNone) pacer.FramePresented(c.lastFrame);
    EXPECT_EQ(pacer.WaitBeforeFrame(c.arrival), c.wait);
  }
}

// A loop that draws as fast as it can over a 15-tick animation presents one
// frame per refresh; at 60 Hz each frame falls in a tick of its own and no
// tick goes without one.
TEST(FramePacer, ALoopAsFastAsItCanPresentsOneFrameForEveryTick) {
  struct Case {
    int milliHertz;
    int64_t drawCost;  // microseconds from a frame to the next request
    int frames;
  } cases[] = {{60000, 50, 15}, {60000, 9000, 15}, {0, 300, 15}, {120000, 50, 30}, {30000, 50, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.milliHertz << " mHz, " << c.drawCost << " us a pass");
    fw::ManualClock clock(1234567);
    FramePacer pacer;
    pacer.SetRefreshRate(c.milliHertz);
    // The animation starts at a tick, as the game's loops read the clock.
    const int32_t firstTick = fw::Ticks() + 1;
    while (fw::Ticks() < firstTick) clock.AdvanceMicroseconds(1);
    const int32_t endTick = firstTick + 15;
    int frames = 0;
    std::set<int32_t> ticks;
    while (fw::Ticks() < endTick) {
      clock.AdvanceMicroseconds(pacer.WaitBeforeFrame(clock.Now()));
      if (fw::Ticks() >= endTick) break;
      pacer.FramePresented(clock.Now());
      ++frames;
      ticks.insert(fw::Ticks());
      clock.AdvanceMicroseconds(c.drawCost);
    }
    EXPECT_EQ(frames, c.frames);
    if (c.milliHertz == 60000 || c.milliHertz == 0) {
      EXPECT_EQ(ticks.size(), 15u) << "every tick shows, once";
    }
  }
}

}  // namespace
