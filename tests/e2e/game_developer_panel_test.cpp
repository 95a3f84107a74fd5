// The developer panel in the real game, in a window of the design size, one
// a little lower (where the level pane, which draws nothing itself, comes
// down over the first menu's top row and must leave it shown), a large
// window and full screen: its caption reads on the dark backdrop, and with
// the level list open none of its native widgets shows over the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "GameE2e.h"
#include "GameLooks.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

int Grey(uint32_t c) { return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3; }

// Pixels of `area` (every `step`th along each side) that differ between two
// screenshots.
int Differences(const fw::PicturePtr& a, const fw::PicturePtr& b, const fw::Rect& area, int step = 2) {
  int n = 0;
  for (int y = area.Top; y < area.Top + area.Height; y += step)
    for (int x = area.Left; x < area.Left + area.Width; x += step) n += PixelAt(a, x, y) != PixelAt(b, x, y);
  return n;
}

// The brightest pixel of an area.
int Brightest(const fw::PicturePtr& shot, const fw::Rect& area) {
  int best = 0;
  for (int y = area.Top; y < area.Top + area.Height; ++y)
    for (int x = area.Left; x < area.Left + area.Width; ++x) best = std::max(best, Grey(PixelAt(shot, x, y)));
  return best;
}

// A game at 587 x 471 in the top left corner of the screen, its launch
// instructions closed; the game area on the screen.
fw::Rect LaunchAtTheCorner(GameRun& run, const std::vector<std::string>& env = {}) {
  if (!run.Launch(env) || !CloseInstructionsAtStart(run, run.Content(471))) return {};
  if (!Xdotool({"windowmove", "--sync", run.WindowId(), "0", "0"})) return {};
  const fw::Rect content = run.Content(471);
  if (!ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); })) return {};
  return content;
}

bool Click(int x, int y) { return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

// The panel's native widgets at the design size (game points), each with a
// margin of two points for what GTK draws beyond its rectangle.
struct Widget {
  const char* name;
  fw::Rect place;
};
const Widget kPanelWidgets[] = {
    {"first menu", {31, 252, 117, 24}},  {"second menu", {31, 275, 117, 24}}, {"contrast menu", {31, 298, 117, 24}},
    {"wire frame", {31, 321, 104, 22}},  {"read-out", {23, 363, 132, 83}},    {"import", {7, 449, 64, 22}},
    {"export", {79, 449, 64, 22}},
};

fw::Rect OnScreen(const fw::Rect& place, const fw::Rect& content) {
  return fw::Rect{content.Left + place.Left, content.Top + place.Top, place.Width, place.Height};
}

// The panel shown and the sound slider open: the slider's cover lies over
// the window, the panel's widgets stay shown above it, and a press on
// export closes the slider and opens no window. With the slider closed the
// same press opens the export dialog.
TEST(DeveloperPanelE2e, WithTheSoundSliderOpenAPressOnExportOnlyClosesTheSlider) {
  GameRun run;
  const fw::Rect content = LaunchAtTheCorner(run);
  ASSERT_FALSE(content.IsEmpty());
  const fw::Rect exportButton = OnScreen({81, 451, 60, 18}, content);
  const fw::Rect slider = OnScreen({281, 13, 79, 16}, content);
  ASSERT_TRUE(run.Keys({"d", "e", "b", "u", "g"}));
  ASSERT_TRUE(WaitUntil([&] { return Brightest(Screenshot(), exportButton) >= 0xD0; })) << "the panel did not show";
  // No animation shows the panel or opens the slider: what is still to come
  // are GTK's paints of their widgets, which no end mark tells.
  const fw::PicturePtr closed = SettledShot(content);
  ASSERT_TRUE(closed);

  const int soundX = content.Left + 367 + 15, soundY = content.Top + 7 + 15;
  ASSERT_TRUE(Click(soundX, soundY));
  ASSERT_TRUE(WaitUntil([&] { return Differences(Screenshot(), closed, slider) > 20; })) << "the slider did not open";
  const fw::PicturePtr open = SettledShot(content);
  ASSERT_TRUE(open);
  KeepScreenshot(open, "panel-slider-open.png");
  EXPECT_EQ(Differences(open, closed, exportButton, 1), 0) << "the button stays shown above the cover";

  ASSERT_TRUE(Click(exportButton.Left + 30, exportButton.Top + 9));
  EXPECT_TRUE(WaitUntil([&] { return Differences(Screenshot(), closed, slider) == 0; })) << "the slider stayed open";
  // A dialog the click had opened would hold the window's input: a click on
  // the sound button that opens the slider again came after it, and none is up.
  ASSERT_TRUE(Click(soundX, soundY));
  EXPECT_TRUE(WaitUntil([&] { return Differences(Screenshot(), closed, slider) > 20; }))
      << "the next click did not reach the window";
  KeepScreenshot(Screenshot(), "panel-after-press-on-export.png");
  EXPECT_EQ(run.VisibleWindows(), 1) << "the press opened a window";
  ASSERT_TRUE(Click(content.Left + 300, content.Top + 250));
  ASSERT_TRUE(WaitUntil([&] { return Differences(Screenshot(), closed, slider) == 0; })) << "the slider stayed open";

  ASSERT_TRUE(Click(exportButton.Left + 30, exportButton.Top + 9));
  EXPECT_TRUE(WaitUntil([&] { return run.VisibleWindows() == 2; })) << "no export dialog with the slider closed";
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  ASSERT_TRUE(WaitUntil([&] { return run.VisibleWindows() == 1; })) << "the dialog did not close";

  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
}

// The instructions zoom out slowly with the panel shown. The zoom's loop
// runs no events, so GTK draws none of the panel's widgets that come out
// from under the shrinking overlay until it ends: every frame shows at their
// places the game's drawing (as with the panel hidden) or, once the loop has
// ended, the widgets, never a piece of the overlay that has moved away.
TEST(DeveloperPanelE2e, TheInstructionsZoomLeavesNoPieceOfTheOverlayWhereThePanelsWidgetsAre) {
  GameRun run;
  const fw::Rect content = LaunchAtTheCorner(run, {"TESSORA_FRAME_LOG=1"});
  ASSERT_FALSE(content.IsEmpty());
  const fw::Rect exportButton = OnScreen({81, 451, 60, 18}, content);
  // No animation runs here (the window was moved, the panel then shown):
  // what is still to come are GTK's paints, which no end mark tells.
  const fw::PicturePtr gameOnly = SettledShot(content);
  ASSERT_TRUE(gameOnly);
  ASSERT_TRUE(run.Keys({"d", "e", "b", "u", "g"}));
  ASSERT_TRUE(WaitUntil([&] { return Brightest(Screenshot(), exportButton) >= 0xD0; })) << "the panel did not show";
  const fw::PicturePtr panel = SettledShot(content);
  ASSERT_TRUE(panel);
  ASSERT_TRUE(run.Keys({"i"}));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InstructionsCloseMarkShown(s, content); }))
      << "the instructions did not open";

  ASSERT_TRUE(run.SlowInstructionsKey()) << "no slow zoom began";
  // 0.8 s of the zoom's 2 s, by the times of its passes (the frames after
  // its begin line): the overlay has shrunk to 0.6 of the window towards the
  // info button, clear of the panel.
  const auto first = run.Process()->WaitForLine("frame ");
  ASSERT_TRUE(first) << "no pass of the zoom";
  const double begun = std::stod(first->substr(6));
  for (;;) {
    const auto frame = run.Process()->WaitForLine("frame ");
    ASSERT_TRUE(frame) << "the passes stopped";
    if (std::stod(frame->substr(6)) >= begun + 800) break;
  }
  // Screenshots until the zoom has ended: the overlay shrinks onto the info
  // button and covers it until its last pass.
  std::vector<fw::PicturePtr> shots;
  ASSERT_TRUE(WaitUntil([&] {
    shots.push_back(ScreenshotAtOnce());
    return InfoButtonShown(shots.back(), content);
  })) << "the zoom did not end";
  // GTK draws the widgets once the loop has let it.
  const fw::PicturePtr after = ShotWhen([&](const fw::PicturePtr& s) {
    for (const Widget& w : kPanelWidgets)
      if (Differences(s, panel, OnScreen(w.place, content), 1) != 0) return false;
    return true;
  });
  KeepScreenshot(after ? after : Screenshot(), "panel-after-zoom.png");
  ASSERT_TRUE(after) << "the panel's widgets did not come back as they were";

  int duringTheZoom = 0;
  for (size_t i = 0; i < shots.size(); ++i) {
    if (InfoButtonShown(shots[i], content)) continue;  // taken after the zoom
    ++duringTheZoom;
    KeepScreenshot(shots[i], "panel-during-zoom-" + std::to_string(i) + ".png");
    for (const Widget& w : kPanelWidgets) {
      const fw::Rect r = OnScreen(w.place, content);
      EXPECT_TRUE(Differences(shots[i], gameOnly, r, 1) == 0 || Differences(shots[i], panel, r, 1) == 0)
          << w.name << " in screenshot " << i << " shows neither the game's drawing nor the widget";
    }
  }
  EXPECT_GE(duringTheZoom, 1) << "no screenshot was taken during the zoom";

  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
}

TEST(DeveloperPanelE2e, CaptionReadsOnTheBackdropAndNoWidgetShowsOverTheLevelList) {
  struct Case {
    const char* name;
    int width, height;  // the game area; 0: full screen
  };
  for (const Case& c : {Case{"587 x 471", 587, 471}, Case{"587 x 460", 587, 460}, Case{"1200 x 900", 1200, 900},
                        Case{"full screen", 0, 0}}) {
    SCOPED_TRACE(c.name);
    GameRun run;
    ASSERT_TRUE(run.Launch(kEndReports));
    const int menuBar = run.Frame().Height - 471;
    // The instructions of a first start; they zoom away first (a key that
    // comes during an animation is not taken).
    ASSERT_TRUE(CloseInstructionsAtStart(run, run.Content(471)));
    fw::Rect content;
    if (c.width == 0) {
      ASSERT_TRUE(run.Keys({"F11"}));
      ASSERT_TRUE(WaitUntil([&] {
        const fw::Rect f = run.Frame();
        return f.Left == 0 && f.Top == 0 && f.Width == 1600 && f.Height == 1200;
      })) << "did not enter full screen";
      content = run.Frame();  // no menu bar in full screen
    } else {
      ASSERT_TRUE(Xdotool({"windowmove", "--sync", run.WindowId(), "0", "0"}));
      ASSERT_TRUE(Xdotool({"windowsize", "--sync", run.WindowId(), std::to_string(c.width),
                           std::to_string(c.height + menuBar)}));
      ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == c.width; }));
      const fw::Rect f = run.Frame();
      content = fw::Rect{f.Left, f.Top + menuBar, f.Width, f.Height - menuBar};
    }
    // The game drawn at its new size: the info button at its place from the
    // right edge.
    ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); }));
    ASSERT_GE(content.Height, 460);
    const int down = content.Height - 471;  // how far the panel moved with the bottom edge

    // The panel shows; the check box's caption "wireframe" is light on the
    // dark backdrop, as the read-out is.
    const fw::Rect caption{content.Left + 50, content.Top + 325 + down, 60, 14};
    const fw::Rect readout{content.Left + 25, content.Top + 365 + down, 100, 60};
    const fw::Rect menu{content.Left + 40, content.Top + 256 + down, 60, 14};
    ASSERT_TRUE(run.Keys({"d", "e", "b", "u", "g"}));
    fw::PicturePtr panel;
    WaitUntil([&] {
      panel = Screenshot();
      return Brightest(panel, caption) >= 0xD0 && Brightest(panel, readout) >= 0xD0 && Brightest(panel, menu) >= 0xD0;
    });
    EXPECT_GE(Brightest(panel, caption), 0xD0) << "the check box caption";
    EXPECT_GE(Brightest(panel, readout), 0xD0) << "the read-out";
    EXPECT_GE(Brightest(panel, menu), 0xD0) << "the first menu shows at its place above the read-out";

    // The level list slides over the game: the panel's widgets hide under
    // it, so the list looks the same with the panel shown and without it.
    // Each look is taken once the list is in place, its slide over and every
    // thumbnail on screen drawn (the first opening draws them, the second
    // finds them drawn).
    auto listAsItStays = [&]() -> fw::PicturePtr {
      if (!ShotWhen([&](const fw::PicturePtr& s) { return LevelListInPlace(s, content); })) return nullptr;
      if (!EndReported(run, "list-in") || !EndReported(run, "previews")) return nullptr;
      return Screenshot();
    };
    auto menuShows = [&] { return Brightest(Screenshot(), menu) >= 0xD0; };
    run.Process()->ClearLines();
    ASSERT_TRUE(run.Keys({"l"}));
    ASSERT_TRUE(WaitUntil([&] { return !menuShows(); })) << "the menu showed over the list";
    const fw::PicturePtr withPanel = listAsItStays();
    ASSERT_TRUE(withPanel) << "the list did not come in place with its thumbnails";
    run.Process()->ClearLines();
    ASSERT_TRUE(run.Keys({"Escape"}));
    ASSERT_TRUE(WaitUntil(menuShows)) << "the list did not close";
    // Its slide over, the keys are taken again (a tenth of a second after
    // its last step).
    ASSERT_TRUE(EndReported(run, "list-out")) << "the list's slide did not end";
    ASSERT_TRUE(run.Keys({"d", "e", "b", "u", "g"}));
    ASSERT_TRUE(WaitUntil([&] { return !menuShows(); })) << "the panel did not hide";
    run.Process()->ClearLines();
    ASSERT_TRUE(run.Keys({"l"}));
    const fw::PicturePtr withoutPanel = listAsItStays();
    ASSERT_TRUE(withoutPanel) << "the list did not open";
    const std::string tag = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(Differences(withPanel, withoutPanel, content), 0)
        << "a widget of the panel showed over the list; "
        << KeepPictures({{"list-with-panel-" + tag, withPanel}, {"list-without-panel-" + tag, withoutPanel}});

    ASSERT_TRUE(run.CloseThroughWindowManager());
    ASSERT_EQ(run.WaitForExit(), 0);
  }
}

}  // namespace
