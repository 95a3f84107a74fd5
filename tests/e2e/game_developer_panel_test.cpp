// The developer panel in the real game, in a window of the design size, one
// a little lower (where the level pane, which draws nothing itself, comes
// down over the first menu's top row and must leave it shown), a large
// window and full screen: its caption reads on the dark backdrop, and with
// the level list open none of its native widgets shows over the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "GameE2e.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

int Grey(uint32_t c) { return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3; }

// Sampled pixels of `area` that differ between two screenshots.
int Differences(const fw::PicturePtr& a, const fw::PicturePtr& b, const fw::Rect& area) {
  int n = 0;
  for (int y = area.Top; y < area.Top + area.Height; y += 2)
    for (int x = area.Left; x < area.Left + area.Width; x += 2) n += PixelAt(a, x, y) != PixelAt(b, x, y);
  return n;
}

// The brightest pixel of an area.
int Brightest(const fw::PicturePtr& shot, const fw::Rect& area) {
  int best = 0;
  for (int y = area.Top; y < area.Top + area.Height; ++y)
    for (int x = area.Left; x < area.Left + area.Width; ++x) best = std::max(best, Grey(PixelAt(shot, x, y)));
  return best;
}

// A screenshot once the area stopped changing (thumbnails still rendering)
// for a second and a half.
fw::PicturePtr SettledShot(const fw::Rect& area) {
  fw::PicturePtr last = Screenshot();
  int still = 0;
  for (int i = 0; i < 80 && still < 2; ++i) {
    std::this_thread::sleep_for(750ms);
    fw::PicturePtr now = Screenshot();
    still = Differences(last, now, area) == 0 ? still + 1 : 0;
    last = now;
  }
  return last;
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
    ASSERT_TRUE(run.Launch());
    const int menuBar = run.Frame().Height - 471;
    ASSERT_TRUE(run.Keys({"Escape"}));  // the instructions of a first start
    // They zoom away first; a key that comes during an animation is not taken.
    std::this_thread::sleep_for(1s);
    fw::Rect content;
    if (c.width == 0) {
      ASSERT_TRUE(run.Keys({"F11"}));
      ASSERT_TRUE(WaitUntil([&] {
        const fw::Rect f = run.Frame();
        return f.Left == 0 && f.Top == 0 && f.Width == 1600 && f.Height == 1200;
      })) << "did not enter full screen";
      std::this_thread::sleep_for(1s);
      content = run.Frame();  // no menu bar in full screen
    } else {
      ASSERT_TRUE(Xdotool({"windowmove", "--sync", run.WindowId(), "0", "0"}));
      ASSERT_TRUE(Xdotool({"windowsize", "--sync", run.WindowId(), std::to_string(c.width),
                           std::to_string(c.height + menuBar)}));
      ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == c.width; }));
      std::this_thread::sleep_for(700ms);
      const fw::Rect f = run.Frame();
      content = fw::Rect{f.Left, f.Top + menuBar, f.Width, f.Height - menuBar};
    }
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
    auto menuShows = [&] { return Brightest(Screenshot(), menu) >= 0xD0; };
    ASSERT_TRUE(run.Keys({"l"}));
    ASSERT_TRUE(WaitUntil([&] { return !menuShows(); })) << "the menu showed over the list";
    fw::PicturePtr withPanel = SettledShot(content);
    ASSERT_TRUE(run.Keys({"Escape"}));
    ASSERT_TRUE(WaitUntil(menuShows)) << "the list did not close";
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(run.Keys({"d", "e", "b", "u", "g"}));
    ASSERT_TRUE(WaitUntil([&] { return !menuShows(); })) << "the panel did not hide";
    ASSERT_TRUE(run.Keys({"l"}));
    fw::PicturePtr withoutPanel = SettledShot(content);
    EXPECT_EQ(Differences(withPanel, withoutPanel, content), 0) << "a widget of the panel showed over the list";

    ASSERT_TRUE(run.CloseThroughWindowManager());
    ASSERT_EQ(run.WaitForExit(), 0);
  }
}

}  // namespace
