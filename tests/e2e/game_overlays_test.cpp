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
#include "GameLooks.h"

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

// The time of CLOCK_MONOTONIC in milliseconds, as the game's frame log
// (TESSORA_FRAME_LOG=1) writes it.
double MonotonicMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST(OverlaysE2e, InstructionsAtFirstStartZoomWithTheKeyAndAQuitDuringTheZoomIsKept) {
  GameRun run;
  const auto launched = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.Launch({"TESSORA_FRAME_LOG=1"}));
  const fw::Rect content = run.Content(471);
  const fw::Rect lowerLeft{content.Left + 10, content.Top + 300, 140, 160};

  // A first start: the overlay covers the window with the lettered title
  // and its close mark at the top right.
  const fw::PicturePtr shown =
      ShotWhen([&](const fw::PicturePtr& s) { return TitlePixels(s, content) > 100; });
  ASSERT_TRUE(shown) << "no instructions at launch";
  KeepScreenshot(shown, "overlay-at-launch.png");
  EXPECT_TRUE(InstructionsCloseMarkShown(shown, content)) << "no close mark at the top right";

  // It closes by itself after ten seconds: the zoom ends on the info button.
  const fw::PicturePtr closed = ShotWhen(
      [&](const fw::PicturePtr& s) { return TitlePixels(s, content) == 0 && InfoButtonShown(s, content); }, 25s);
  ASSERT_TRUE(closed) << "the instructions did not close by themselves";
  const auto after = std::chrono::steady_clock::now() - launched;
  EXPECT_GE(after, 9s);
  KeepScreenshot(closed, "overlay-closed-by-itself.png");
  for (int x : {565, 466, 424, 382}) EXPECT_GT(Grey(PixelAt(closed, content.Left + x, content.Top + 22)), 0x20) << x;

  // "i" with Shift: the slow zoom; screenshots taken while its loop runs
  // show the overlay part of the way, the game still around it, until the
  // close mark comes with the zoom's end.
  ASSERT_TRUE(run.SlowInstructionsKey()) << "no slow zoom began";
  int between = 0;
  fw::PicturePtr open;
  const bool ended = WaitUntil([&] {
    const fw::PicturePtr s = ScreenshotAtOnce();
    if (InstructionsCloseMarkShown(s, content)) {
      open = s;
      return true;
    }
    const bool grown = Differences(s, closed, fw::Rect{content.Left + 300, content.Top + 5, 280, 60}) > 50;
    const bool gameStillThere = Differences(s, closed, lowerLeft) == 0;
    if (grown && gameStillThere) {
      if (between == 0) KeepScreenshot(s, "overlay-zoom-pass.png");
      ++between;
    }
    return false;
  });
  EXPECT_GE(between, 1) << "no pass of the zoom reached the screen";
  ASSERT_TRUE(ended) << "the slow zoom did not end open";
  EXPECT_GT(Differences(open, closed, lowerLeft), 50) << "fully open, the overlay covers the whole window";

  // "i" closes it again (any key does).
  ASSERT_TRUE(run.Keys({"i"}));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); }));

  // Open it again, then close it slowly and ask the window manager to close
  // the window during that zoom: the request waits for the loop and quits.
  ASSERT_TRUE(run.Keys({"i"}));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InstructionsCloseMarkShown(s, content); }));
  ASSERT_TRUE(run.SlowInstructionsKey()) << "no slow zoom began";
  ASSERT_TRUE(run.CloseThroughWindowManager());
  const double asked = MonotonicMs();
  // The zoom was still running when the close was asked: its passes, one a
  // tick, went on coming after it.
  int passesAfter = 0;
  while (const auto frame = run.Process()->WaitForLine("frame ", 5s))
    passesAfter += std::stod(frame->substr(6)) > asked;
  EXPECT_GE(passesAfter, 10) << "the zoom had ended before the close was asked";
  RecordProperty("passes_after_the_close", passesAfter);
  ASSERT_EQ(run.WaitForExit(), 0);
  StoredSettings s = run.ReadSettings();
  EXPECT_TRUE(s.found);
  EXPECT_FALSE(s.gameWindowState.empty()) << "the game in progress was stored by the close";
}

// The sound panel beside its button: the wedge of the slider in it (16
// points high, 79 wide).
fw::Rect SliderOf(const fw::Rect& content) { return fw::Rect{content.Left + 281, content.Top + 13, 79, 16}; }

TEST(OverlaysE2e, VolumeSetWithARealDragIsStoredAtQuit) {
  GameRun run;
  ASSERT_TRUE(run.Launch());
  const fw::Rect content = run.Content(471);
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return TitlePixels(s, content) > 100; }));
  // A click on the overlay closes it.
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(content.Left + 300), std::to_string(content.Top + 300), "click",
                       "1"}));
  const fw::PicturePtr closed = ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); });
  ASSERT_TRUE(closed) << "the click did not close the instructions";

  const int buttonX = content.Left + 367 + 15, buttonY = content.Top + 7 + 15;
  const fw::Rect slider = SliderOf(content);
  const int sliderLeft = slider.Left, sliderY = slider.Top + 8;
  auto move = [](int x, int y) { return Xdotool({"mousemove", std::to_string(x), std::to_string(y)}); };
  // A screenshot once the slider's wedge differs from the one in `before`.
  auto wedgeChangedFrom = [&](const fw::PicturePtr& before) {
    return ShotWhen([&](const fw::PicturePtr& s) { return Differences(s, before, slider) > 0; });
  };

  // Press on the button, drag left onto the panel, release: the polling
  // timer follows the pointer (the wedge shows each place it took); 20 of 79
  // points give 25.
  ASSERT_TRUE(move(buttonX, buttonY));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  const fw::PicturePtr panel = wedgeChangedFrom(closed);
  ASSERT_TRUE(panel) << "the panel did not open";
  KeepScreenshot(panel, "sound-panel-open.png");
  ASSERT_TRUE(move(sliderLeft + 40, sliderY));
  const fw::PicturePtr atForty = wedgeChangedFrom(panel);
  ASSERT_TRUE(atForty) << "the held press did not follow the pointer onto the slider";
  ASSERT_TRUE(move(sliderLeft + 20, sliderY));
  ASSERT_TRUE(wedgeChangedFrom(atForty)) << "the held press did not follow the pointer along the slider";
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  // The panel closed at the release: the backdrop shows where it was.
  const int panelGrey = Grey(PixelAt(panel, sliderLeft - 4, sliderY));
  const fw::PicturePtr after =
      ShotWhen([&](const fw::PicturePtr& s) { return Grey(PixelAt(s, sliderLeft - 4, sliderY)) < panelGrey; });
  KeepScreenshot(after ? after : Screenshot(), "sound-after-gesture.png");
  EXPECT_TRUE(after) << "the panel stayed open after the release";

  // A click opens the panel; a drag on the slider sets the volume and
  // closes it at the release: 60 of 79 points give 75.
  ASSERT_TRUE(move(buttonX, buttonY));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return Grey(PixelAt(s, sliderLeft - 4, sliderY)) == panelGrey; }))
      << "the click did not open the panel";
  ASSERT_TRUE(move(sliderLeft + 5, sliderY));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  for (int x : {20, 40, 60}) {
    Sleep(60ms);
    ASSERT_TRUE(move(sliderLeft + x, sliderY));
  }
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return Grey(PixelAt(s, sliderLeft - 4, sliderY)) < panelGrey; }))
      << "the panel stayed open after the release";

  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.ReadSettings().soundVolume, 75);
}

}  // namespace
