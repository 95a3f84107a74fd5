// The overlays in the real game: the instructions shown at a first start and
// closing by themselves, the zoom opened and closed with "i" (its passes
// reach the screen while the loop runs, and a close asked for during it is
// handled after it), and the volume set with a real drag on the sound slider
// and kept in the preferences file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "GameE2e.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

int Grey(uint32_t c) { return static_cast<int>(c & 0xFF); }

// Light pixels of the lettered title: the band across the top of the
// overlay, between the piece and the top-row buttons and above the board
// (the black backdrop and the dim beam when the overlay is closed).
int TitlePixels(const fw::PicturePtr& shot, const fw::Rect& content) {
  int n = 0;
  for (int y = content.Top + 8; y < content.Top + 46; y += 2)
    for (int x = content.Left + 160; x < content.Left + 350; x += 2) n += Grey(PixelAt(shot, x, y)) > 0xB0;
  return n;
}

// Pixels that differ between two screenshots inside a rectangle (sampled).
int Differences(const fw::PicturePtr& a, const fw::PicturePtr& b, const fw::Rect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom(); y += 3)
    for (int x = r.Left; x < r.Right(); x += 3) n += PixelAt(a, x, y) != PixelAt(b, x, y);
  return n;
}

void Sleep(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

TEST(OverlaysE2e, InstructionsAtFirstStartZoomWithTheKeyAndAQuitDuringTheZoomIsKept) {
  GameRun run;
  const auto launched = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.Launch());
  const fw::Rect content = run.Content(471);
  const fw::Rect lowerLeft{content.Left + 10, content.Top + 300, 140, 160};

  // A first start: the overlay covers the window with the lettered title.
  fw::PicturePtr shown;
  ASSERT_TRUE(WaitUntil([&] {
    shown = Screenshot();
    return TitlePixels(shown, content) > 100;
  })) << "no instructions at launch";
  KeepScreenshot(shown, "overlay-at-launch.png");
  // The close mark at the top right.
  EXPECT_GT(Grey(PixelAt(shown, content.Left + 587 - 15, content.Top + 16)), 0xB0);

  // It closes by itself after ten seconds.
  fw::PicturePtr closed;
  ASSERT_TRUE(WaitUntil(
      [&] {
        closed = Screenshot();
        return TitlePixels(closed, content) == 0;
      },
      25s))
      << "the instructions did not close by themselves";
  const auto after = std::chrono::steady_clock::now() - launched;
  EXPECT_GE(after, 9s);
  Sleep(300ms);
  closed = Screenshot();
  KeepScreenshot(closed, "overlay-closed-by-itself.png");
  for (int x : {565, 466, 424, 382}) EXPECT_GT(Grey(PixelAt(closed, content.Left + x, content.Top + 22)), 0x20) << x;

  // "i" with Shift: the slow zoom; screenshots taken while its loop runs
  // show the overlay part of the way, the game still around it.
  ASSERT_TRUE(run.SlowInstructionsKey());
  int between = 0;
  fw::PicturePtr last;
  for (int i = 0; i < 12; ++i) {
    fw::PicturePtr s = Screenshot();
    const bool grown = Differences(s, closed, fw::Rect{content.Left + 300, content.Top + 5, 280, 60}) > 50;
    const bool gameStillThere = Differences(s, closed, lowerLeft) == 0;
    if (grown && gameStillThere) {
      if (between == 0) KeepScreenshot(s, "overlay-zoom-pass.png");
      ++between;
    }
    last = s;
  }
  EXPECT_GE(between, 1) << "no pass of the zoom reached the screen";
  ASSERT_TRUE(WaitUntil([&] { return TitlePixels(Screenshot(), content) > 100; }));
  fw::PicturePtr open = Screenshot();
  EXPECT_GT(Differences(open, closed, lowerLeft), 50) << "fully open, the overlay covers the whole window";

  // "i" closes it again (any key does).
  ASSERT_TRUE(run.Keys({"i"}));
  ASSERT_TRUE(WaitUntil([&] { return TitlePixels(Screenshot(), content) == 0; }));

  // Open it again, then close it slowly and ask the window manager to close
  // the window during that zoom: the request waits for the loop and quits.
  ASSERT_TRUE(run.Keys({"i"}));
  ASSERT_TRUE(WaitUntil([&] { return TitlePixels(Screenshot(), content) > 100; }));
  Sleep(300ms);
  ASSERT_TRUE(run.SlowInstructionsKey());
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  StoredSettings s = run.ReadSettings();
  EXPECT_TRUE(s.found);
  EXPECT_FALSE(s.gameWindowState.empty()) << "the game in progress was stored by the close";
}

TEST(OverlaysE2e, VolumeSetWithARealDragIsStoredAtQuit) {
  GameRun run;
  ASSERT_TRUE(run.Launch());
  const fw::Rect content = run.Content(471);
  ASSERT_TRUE(WaitUntil([&] { return TitlePixels(Screenshot(), content) > 100; }));
  // A click on the overlay closes it.
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(content.Left + 300), std::to_string(content.Top + 300), "click",
                       "1"}));
  ASSERT_TRUE(WaitUntil([&] { return TitlePixels(Screenshot(), content) == 0; }));
  Sleep(300ms);

  const int buttonX = content.Left + 367 + 15, buttonY = content.Top + 7 + 15;
  const int sliderLeft = content.Left + 281, sliderY = content.Top + 13 + 8;
  auto move = [](int x, int y) { return Xdotool({"mousemove", std::to_string(x), std::to_string(y)}); };

  // Press on the button, drag left onto the panel, release: the polling
  // timer follows the pointer; 20 of 79 points give 25.
  ASSERT_TRUE(move(buttonX, buttonY));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  Sleep(450ms);
  fw::PicturePtr panel = Screenshot();
  KeepScreenshot(panel, "sound-panel-open.png");
  ASSERT_TRUE(move(sliderLeft + 40, sliderY));
  Sleep(250ms);
  ASSERT_TRUE(move(sliderLeft + 20, sliderY));
  Sleep(350ms);
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  Sleep(400ms);
  // The panel closed at the release: the backdrop shows where it was.
  fw::PicturePtr after = Screenshot();
  KeepScreenshot(after, "sound-after-gesture.png");
  EXPECT_LT(Grey(PixelAt(after, sliderLeft - 4, sliderY)), Grey(PixelAt(panel, sliderLeft - 4, sliderY)));

  // A click opens the panel; a drag on the slider sets the volume and
  // closes it at the release: 60 of 79 points give 75.
  ASSERT_TRUE(move(buttonX, buttonY));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  Sleep(400ms);
  ASSERT_TRUE(move(sliderLeft + 5, sliderY));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  for (int x : {20, 40, 60}) {
    Sleep(60ms);
    ASSERT_TRUE(move(sliderLeft + x, sliderY));
  }
  Sleep(100ms);
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  Sleep(300ms);

  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.ReadSettings().soundVolume, 75);
}

}  // namespace
