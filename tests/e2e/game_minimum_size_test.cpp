// The game window's minimum size under a real window manager: a request to
// shrink it to 300 x 200 leaves a game area of 392 x 275 below the menu bar,
// whichever way the window came to be: a first start, bounds restored at
// the next start, after leaving full screen, and at scale 2.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "GameE2e.h"
#include "GameLooks.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

enum class Road { FirstStart, RestoredBounds, AfterFullScreen, ScaleTwo };

const char* RoadName(Road r) {
  switch (r) {
    case Road::FirstStart: return "first start";
    case Road::RestoredBounds: return "restored bounds";
    case Road::AfterFullScreen: return "after leaving full screen";
    case Road::ScaleTwo: return "scale 2";
  }
  return "";
}

// Waits until the X window stops changing size and returns its frame.
fw::Rect SettledFrame(GameRun& run) {
  fw::Rect last = run.Frame();
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(150ms);
    fw::Rect now = run.Frame();
    if (now.Width == last.Width && now.Height == last.Height && i >= 3) return now;
    last = now;
  }
  return last;
}

TEST(MinimumSizeE2e, AShrinkRequestStopsAtTheGameAreasMinimumOnEveryRoad) {
  for (Road road : {Road::FirstStart, Road::RestoredBounds, Road::AfterFullScreen, Road::ScaleTwo}) {
    SCOPED_TRACE(RoadName(road));
    const int scale = road == Road::ScaleTwo ? 2 : 1;
    std::vector<std::string> env;
    if (scale == 2) env.push_back("GDK_SCALE=2");
    GameRun run;
    if (road == Road::RestoredBounds) {
      // A first run stores its bounds (once it has drawn at them); the
      // second comes back at them.
      ASSERT_TRUE(run.Launch());
      const int bar = run.Frame().Height - 471;
      ASSERT_TRUE(CloseInstructionsAtStart(run, run.Content(471)));
      ASSERT_TRUE(Xdotool({"windowsize", "--sync", run.WindowId(), "640", "520"}));
      const fw::Rect resized = SettledFrame(run);
      const fw::Rect area{resized.Left, resized.Top + bar, resized.Width, resized.Height - bar};
      ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, area); }));
      ASSERT_TRUE(run.CloseThroughWindowManager());
      ASSERT_EQ(run.WaitForExit(), 0);
      ASSERT_TRUE(run.ReadSettings().gameBounds.has_value());
    }
    ASSERT_TRUE(run.Launch(env));
    const fw::Rect first = SettledFrame(run);
    // The menu bar above the game area, in device pixels.
    int menuBar = -1;
    if (road == Road::RestoredBounds) {
      menuBar = first.Height - run.ReadSettings().gameBounds->Height;
    } else if (scale == 1) {
      menuBar = first.Height - 471;
    }
    // The instructions of the start closed (at scale 2 they close by
    // themselves, ten seconds after a first start).
    if (menuBar >= 0) {
      ASSERT_TRUE(CloseInstructionsAtStart(run, fw::Rect{first.Left, first.Top + menuBar, first.Width,
                                                         first.Height - menuBar}));
    }
    if (road == Road::AfterFullScreen) {
      ASSERT_TRUE(run.Keys({"F11"}));
      ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == 1024; })) << "did not enter full screen";
      // The game in full screen: drawn at the screen's size.
      ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, run.Frame()); }));
      ASSERT_TRUE(run.Keys({"F11"}));
      ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width < 1024; })) << "did not leave full screen";
      SettledFrame(run);
    }
    ASSERT_TRUE(Xdotool({"windowsize", "--sync", run.WindowId(), std::to_string(300 * scale),
                         std::to_string(200 * scale)}));
    const fw::Rect small = SettledFrame(run);
    EXPECT_EQ(small.Width, 392 * scale);
    if (menuBar >= 0) {
      EXPECT_EQ(small.Height - menuBar, 275 * scale) << "the game area below the menu bar";
    }
    // The game's own view of its area, as it stores it at quit: once it has
    // drawn at that size.
    const fw::Rect area{small.Left, small.Bottom() - 275 * scale, small.Width, 275 * scale};
    ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, area, scale); }, 30s))
        << "the game did not draw at its smallest size";
    ASSERT_TRUE(run.CloseThroughWindowManager());
    ASSERT_EQ(run.WaitForExit(), 0);
    const StoredSettings s = run.ReadSettings();
    ASSERT_TRUE(s.gameBounds.has_value());
    EXPECT_EQ(s.gameBounds->Width, 392);
    EXPECT_EQ(s.gameBounds->Height, 275);
  }
}

}  // namespace
