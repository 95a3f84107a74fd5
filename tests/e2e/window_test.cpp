// The GTK backend in a real window: the example program runs on the virtual
// X server that run_under_xvfb.sh provides, is driven with xdotool and
// reports what it received on its standard output.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "E2eSupport.h"
#include "framework/ui/Geometry.h"

namespace {

using namespace e2e;

std::vector<long> Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<long> out;
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (end && *end == '\0' && !word.empty()) out.push_back(v);
  }
  return out;
}

uint32_t PixelAt(const fw::PicturePtr& shot, int x, int y) {
  if (!shot || x < 0 || y < 0 || x >= shot->Width() || y >= shot->Height()) return 0xDEADBEEF;
  return shot->ConstRow(y)[x] & 0xFFFFFF;
}

bool Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return e2e::Run(argv).status == 0;
}

class ExampleWindowTest : public ::testing::Test {
 protected:
  // Starts the example and waits until its window is on screen and active.
  void Launch(const std::vector<std::string>& env = {}) {
    child_ = std::make_unique<Child>();
    ASSERT_TRUE(child_->Start({TESSORA_E2E_EXAMPLE}, env));
    ASSERT_TRUE(child_->WaitForLine("ready")) << "the example did not start";
    RunResult found = e2e::Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tessora E2E$"});
    ASSERT_EQ(found.status, 0) << "the window never showed";
    window_ = found.out.substr(0, found.out.find('\n'));
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", window_}));
    ASSERT_TRUE(child_->WaitForLine("activate"));
    child_->Send("retina");
    auto retina = child_->WaitForLine("retina ");
    ASSERT_TRUE(retina);
    scale_ = static_cast<int>(Numbers(*retina).at(0));
    ReadBounds();
  }

  void ReadBounds() {
    child_->Send("bounds");
    auto line = child_->WaitForLine("bounds ");
    ASSERT_TRUE(line);
    auto n = Numbers(*line);
    left_ = n.at(0), top_ = n.at(1), width_ = n.at(2), height_ = n.at(3);
  }

  // At scale 2 the screen is 512 x 384 points: the window manager pushed the
  // window up to fit, possibly to an odd pixel. Placed where it fits whole.
  void PlaceWhereItFitsAtScaleTwo() {
    child_->Send("setbounds 20 40 400 300");
    ASSERT_TRUE(WaitUntil([&] {
      child_->Send("bounds");
      return Next("bounds ") == "bounds 20 40 400 300";
    }));
    ReadBounds();
  }

  // A screenshot once the point of the window shows the colour; null if it
  // never does.
  fw::PicturePtr ScreenshotShowing(int x, int y, uint32_t colour) {
    fw::PicturePtr shot;
    const bool shown = WaitUntil([&] {
      shot = Screenshot();
      return PixelAt(shot, PixelX(x), PixelY(y)) == colour;
    });
    return shown ? shot : nullptr;
  }

  // A point of the window (points) on the screen (device pixels).
  std::string ScreenX(int x) const { return std::to_string((left_ + x) * scale_); }
  std::string ScreenY(int y) const { return std::to_string((top_ + y) * scale_); }
  int PixelX(int x) const { return (left_ + x) * scale_; }
  int PixelY(int y) const { return (top_ + y) * scale_; }

  bool MoveTo(int x, int y) { return Xdotool({"mousemove", "--sync", ScreenX(x), ScreenY(y)}); }

  // The next reported line with the prefix, or "" at the deadline.
  std::string Next(const std::string& prefix) { return child_->WaitForLine(prefix).value_or(""); }

  // Waits for the first size step of a frame drag whose pointer rests at
  // (x, y) with the button held. A window manager that took the press after
  // the pointer had already moved starts its drag from where the pointer
  // then was and resizes nothing until the pointer moves again: the pointer
  // is then nudged a pixel and back, which a player's hand does anyway.
  bool FirstDragStepSeen(int x, int y) {
    for (int nudge = 0; nudge < 5; ++nudge) {
      if (child_->WaitForLine("resizing ", std::chrono::seconds(3))) return true;
      if (!MoveTo(x + 1, y + 1) || !MoveTo(x, y)) return false;
    }
    return !Next("resizing ").empty();
  }

  // Waits until a dialog of the example has the keyboard focus, so that
  // keys reach it. A window manager under load may leave the focus where it
  // was: the dialog is then activated, as a player would click on it.
  bool WaitForDialogFocus() {
    for (int round = 0; round < 3; ++round) {
      if (child_->WaitForLine("dialog focused", std::chrono::seconds(5))) return true;
      RunResult shown = e2e::Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(child_->Pid())});
      std::istringstream ids(shown.out);
      for (std::string id; std::getline(ids, id);)
        if (!id.empty() && id != window_) Xdotool({"windowactivate", "--sync", id});
    }
    return false;
  }

  std::unique_ptr<Child> child_;
  std::string window_;
  int scale_ = 1;
  long left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// ---- Input ----

class WindowInputTest : public ExampleWindowTest {
 protected:
  void SetUp() override { Launch(); }
};

TEST_F(WindowInputTest, ClickDeliversDownAndUpAtThePointInTheControl) {
  struct Case { int x, y; std::string down, up; };
  const Case cases[] = {
      {150, 30, "down blue 10 10", "up blue 10 10"},
      {20, 20, "down red 0 0", "up red 0 0"},
      {119, 99, "down red 99 79", "up red 99 79"},
      {239, 219, "down green 219 99", "up green 219 99"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(MoveTo(c.x, c.y));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    EXPECT_EQ(Next("down "), c.down);
    EXPECT_EQ(Next("up "), c.up);
  }
}

TEST_F(WindowInputTest, DragThatLeavesTheWindowKeepsTheCapture) {
  ASSERT_TRUE(MoveTo(150, 30));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  EXPECT_EQ(Next("down "), "down blue 10 10");
  // Far outside the window, right and below.
  ASSERT_TRUE(MoveTo(600, 400));
  EXPECT_EQ(Next("drag "), "drag blue 460 380");
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  EXPECT_EQ(Next("up "), "up blue 460 380");
  // Left of and above the window: negative control coordinates.
  ASSERT_TRUE(MoveTo(160, 40));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  EXPECT_EQ(Next("down "), "down blue 20 20");
  ASSERT_TRUE(MoveTo(-50, -30));
  EXPECT_EQ(Next("drag "), "drag blue -190 -50");
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  EXPECT_EQ(Next("up "), "up blue -190 -50");
}

TEST_F(WindowInputTest, PointerEntersAndLeavesControlsAndTheWindow) {
  ASSERT_TRUE(MoveTo(5, 5));
  ASSERT_TRUE(MoveTo(50, 50));
  EXPECT_EQ(Next("enter "), "enter red");
  ASSERT_TRUE(MoveTo(180, 50));
  EXPECT_EQ(Next("exit "), "exit red");
  EXPECT_EQ(Next("enter "), "enter blue");
  ASSERT_TRUE(MoveTo(700, 600));
  EXPECT_EQ(Next("exit "), "exit blue");
}

TEST_F(WindowInputTest, PointerAndScreensAreInGlobalPoints) {
  ASSERT_TRUE(MoveTo(50, 60));
  child_->Send("pointer");
  EXPECT_EQ(Next("pointer "), "pointer " + std::to_string(left_ + 50) + " " + std::to_string(top_ + 60) + " 0");
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  child_->Send("pointer");
  EXPECT_EQ(Next("pointer "), "pointer " + std::to_string(left_ + 50) + " " + std::to_string(top_ + 60) + " 1");
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  child_->Send("screens");
  // One screen; openbox reserves no panel, so all of it is available.
  EXPECT_EQ(Next("screens "), "screens 0 0 0 1024 768 0 0 1024 768");
}

TEST_F(WindowInputTest, WheelStepsHaveTheRightSigns) {
  ASSERT_TRUE(MoveTo(50, 150));
  struct Case { const char* button; const char* line; };
  for (Case c : {Case{"4", "wheel green 0 -1"}, Case{"5", "wheel green 0 1"}, Case{"6", "wheel green -1 0"},
                 Case{"7", "wheel green 1 0"}}) {
    ASSERT_TRUE(Xdotool({"click", c.button}));
    EXPECT_EQ(Next("wheel "), c.line) << "button " << c.button;
  }
}

TEST_F(WindowInputTest, TypedKeysArriveAsTheirCharacters) {
  // Keys go to the focused window (GTK ignores keys sent to a window).
  ASSERT_TRUE(Xdotool({"key", "--delay", "20", "a", "shift+b", "7", "space", "Left", "Right", "Up", "Down", "Return",
                       "KP_Enter", "Escape", "BackSpace", "Tab"}));
  const char* expected[] = {"key 97", "key 66", "key 55", "key 32", "key 28", "key 29", "key 30",
                            "key 31", "key 13", "key 3",  "key 27", "key 8",  "key 9"};
  for (const char* line : expected) EXPECT_EQ(Next("key "), line);
}

// The virtual server repeats no held key (run_under_xvfb.sh), so that a
// key's press and release that a busy machine sends a second apart arrive as
// the one press the test typed. Held longer than a desktop's repeat delay
// (0.66 s by default); the key typed after it marks the end of what came.
TEST_F(WindowInputTest, AKeyHeldDownArrivesAsOnePress) {
  ASSERT_TRUE(Xdotool({"keydown", "a"}));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(Xdotool({"keyup", "a"}));
  ASSERT_TRUE(Xdotool({"key", "b"}));
  EXPECT_EQ(Next("key "), "key 97");
  EXPECT_EQ(Next("key "), "key 98") << "the held key was repeated";
}

TEST_F(WindowInputTest, MenuShortcutsRunTheirHandlerAndNeverReachTheKeys) {
  ASSERT_TRUE(Xdotool({"key", "--delay", "20", "ctrl+n", "alt+x", "z"}));
  EXPECT_EQ(Next("menu "), "menu FileNew");
  // Only the plain key arrived; the ones with Ctrl and Alt went to the menus.
  EXPECT_EQ(Next("key "), "key 122");
  for (const auto& line : child_->Lines()) EXPECT_NE(line.rfind("key 110", 0), 0u) << line;
}

// A menu greys the items that nothing handles as it opens, and a greyed
// item's shortcut reaches nothing; once the application handles the item, the
// menu shows it enabled the next time it opens, with no other change to
// the menus in between, and it can be chosen.
TEST_F(WindowInputTest, MenusShowWhatIsHandledAsTheyOpen) {
  // The shortcut of the greyed Copy goes nowhere, not to the window's keys
  // either: nothing arrives before the Ctrl+N typed after it has acted.
  ASSERT_TRUE(Xdotool({"key", "--delay", "20", "ctrl+c", "ctrl+n"}));
  EXPECT_EQ(Next("menu "), "menu FileNew");
  for (const auto& line : child_->Lines()) EXPECT_NE(line.rfind("key ", 0), 0u) << line;
  // The Edit menu's title in the bar above the content, after File's.
  const std::string titleX = ScreenX(58), titleY = ScreenY(-12);
  auto copyLineGrey = [&]() -> std::optional<int> {
    // From inside the window, so that the move to the title is one that
    // --sync sees end.
    if (!MoveTo(150, 30) || !Xdotool({"mousemove", "--sync", titleX, titleY}) || !Xdotool({"click", "1"}))
      return std::nullopt;
    const std::optional<fw::Rect> menu = PoppedUpMenu(child_->Pid(), window_);
    if (!menu) return std::nullopt;
    std::vector<int> greys;
    WaitUntil([&] {
      greys = MenuLineGreys(Screenshot(), *menu);
      return greys.size() == 1;
    });
    if (greys.size() != 1) ADD_FAILURE() << "lines of text in the Edit menu: " << ::testing::PrintToString(greys);
    return greys.size() == 1 ? std::optional<int>(greys[0]) : std::nullopt;
  };
  const std::optional<int> unhandled = copyLineGrey();
  ASSERT_TRUE(unhandled) << "the Edit menu did not open";
  EXPECT_GT(*unhandled, 0x70) << "Copy is not greyed while nothing handles it";
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  ASSERT_TRUE(WaitUntil([&] {
    return e2e::Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(child_->Pid())}).out ==
           window_ + "\n";
  })) << "the menu stayed open";

  child_->Send("handle EditCopy");
  ASSERT_EQ(Next("handled "), "handled EditCopy");
  const std::optional<int> handled = copyLineGrey();
  ASSERT_TRUE(handled) << "the Edit menu did not open again";
  EXPECT_LT(*handled, 0x60) << "Copy is still greyed while the application handles it";
  ASSERT_TRUE(Xdotool({"key", "Down", "Return"}));
  EXPECT_EQ(Next("menu "), "menu EditCopy");
}

// ---- Pictures ----

class WindowPictureTest : public ExampleWindowTest {};

TEST_F(WindowPictureTest, ScreenshotShowsWhatTheCanvasesPainted) {
  Launch();
  // The first frame may still be on its way.
  fw::PicturePtr shot = ScreenshotShowing(70, 60, 0xFF0000);
  ASSERT_NE(shot, nullptr) << "no red canvas at its place";
  struct Case { int x, y; uint32_t colour; };
  for (Case c : {Case{20, 20, 0xFF0000}, Case{119, 99, 0xFF0000}, Case{190, 60, 0x0000FF}, Case{130, 170, 0x00FF00},
                 Case{10, 10, 0x404040}, Case{120, 100, 0x404040}, Case{399, 299, 0x404040}}) {
    EXPECT_EQ(PixelAt(shot, PixelX(c.x), PixelY(c.y)), c.colour) << c.x << "," << c.y;
  }
  // The checkerboard of single pixels is sharp.
  for (int dx = 0; dx < 4; ++dx) {
    uint32_t a = PixelAt(shot, PixelX(300) + dx, PixelY(60));
    EXPECT_TRUE(a == 0x000000 || a == 0xFFFFFF) << std::hex << a;
    EXPECT_NE(a, PixelAt(shot, PixelX(300) + dx + 1, PixelY(60)));
  }
}

TEST_F(WindowPictureTest, UpdateNowShowsDrawingBeforeTheLoopRunsAgain) {
  Launch();
  ASSERT_TRUE(WaitUntil([&] { return PixelAt(Screenshot(), PixelX(30), PixelY(130)) == 0x00FF00; }));
  child_->Send("drawnow");
  ASSERT_EQ(Next("drawn"), "drawn");
  // The program is held inside the command now: no frame can come from
  // its loop, only from UpdateNow.
  fw::PicturePtr shot = Screenshot();
  EXPECT_EQ(PixelAt(shot, PixelX(30), PixelY(130)), 0xFFFF00u);
  EXPECT_EQ(PixelAt(shot, PixelX(199), PixelY(200)), 0xFFFF00u);
  uint32_t button = PixelAt(shot, PixelX(250), PixelY(195));
  EXPECT_NE(button, 0xFFFF00u) << "the native button stays above the drawing";
  EXPECT_NE(button, 0x00FF00u);
  child_->Send("continue");
  EXPECT_EQ(Next("continued"), "continued");
}

// A canvas's refresh shows its new look at its place on its own, without a
// presentation asked for, at both scales: shown directly where no native
// control lies over it, and with the native button kept above it where one
// does.
TEST_F(WindowPictureTest, ARefreshShowsAtItsPlaceAndNativeControlsStayAbove) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    Launch({"GDK_SCALE=" + std::to_string(scale)});
    ASSERT_EQ(scale_, scale);
    if (scale == 2) PlaceWhereItFitsAtScaleTwo();
    ASSERT_NE(ScreenshotShowing(70, 60, 0xFF0000), nullptr) << "no red canvas at its place";

    // The red canvas (20, 20, 100 x 80) alone: no native control near it.
    child_->Send("recolour red 00FFFF");
    ASSERT_EQ(Next("recoloured"), "recoloured");
    fw::PicturePtr shot = ScreenshotShowing(70, 60, 0x00FFFF);
    ASSERT_NE(shot, nullptr) << "the refresh never showed";
    struct Case { int x, y; uint32_t colour; };
    for (Case c : {Case{20, 20, 0x00FFFF}, Case{119, 20, 0x00FFFF}, Case{20, 99, 0x00FFFF}, Case{119, 99, 0x00FFFF},
                   Case{19, 20, 0x404040}, Case{20, 19, 0x404040}, Case{120, 99, 0x404040}, Case{119, 100, 0x404040},
                   Case{190, 60, 0x0000FF}}) {
      EXPECT_EQ(PixelAt(shot, PixelX(c.x), PixelY(c.y)), c.colour) << c.x << "," << c.y;
      EXPECT_EQ(PixelAt(shot, PixelX(c.x + 1) - 1, PixelY(c.y + 1) - 1), c.colour) << c.x << "," << c.y << " far corner";
    }

    // The green canvas (20, 120, 220 x 100), part of it under the push button.
    // A point of the button over the canvas.
    const uint32_t buttonBefore = PixelAt(shot, PixelX(220), PixelY(195));
    ASSERT_NE(buttonBefore, 0x00FF00u);
    child_->Send("recolour green FF00FF");
    ASSERT_EQ(Next("recoloured"), "recoloured");
    shot = ScreenshotShowing(30, 130, 0xFF00FF);
    ASSERT_NE(shot, nullptr) << "the refresh never showed";
    EXPECT_EQ(PixelAt(shot, PixelX(190), PixelY(215)), 0xFF00FFu);
    EXPECT_EQ(PixelAt(shot, PixelX(220), PixelY(195)), buttonBefore) << "the native button stays above the drawing";
    child_->Send("quit");
    EXPECT_EQ(child_->WaitForExit(), 0);
  }
}

// A loop's presentation (UpdateNow) leaves to GTK only where GTK has drawn a
// native control: the change beneath the check box, which draws no
// background, still reaches the screen at the next pass of the loop, the
// box on top. A control shown again within a loop that runs no events has
// not been drawn yet: the frame shows the drawing at its place, never what
// was there before, and GTK draws the control once the loop lets it.
TEST_F(WindowPictureTest, ALoopsFramesLeaveToGtkOnlyTheNativeControlsItHasDrawn) {
  Launch();
  const int boxX = 267, besideX = 375, y = 242;  // the check box's square, its rectangle right of the caption
  fw::PicturePtr shot = ScreenshotShowing(besideX, y, 0x806040);
  ASSERT_NE(shot, nullptr) << "the canvas beneath the check box never showed";
  const uint32_t box = PixelAt(shot, PixelX(boxX), PixelY(y));
  ASSERT_NE(box, 0x806040u);

  child_->Send("recolournow under FF0000");
  ASSERT_EQ(Next("recoloured now"), "recoloured now");
  shot = ScreenshotShowing(besideX, y, 0xFF0000);
  ASSERT_NE(shot, nullptr) << "the change beneath the check box never showed";
  EXPECT_EQ(PixelAt(shot, PixelX(255), PixelY(228)), 0xFF0000u);
  EXPECT_EQ(PixelAt(shot, PixelX(boxX), PixelY(y)), box) << "the check box stays above the drawing";

  child_->Send("showinloop");
  ASSERT_EQ(Next("shown in loop"), "shown in loop");
  shot = Screenshot();
  for (int x : {255, boxX, 300, besideX})
    EXPECT_EQ(PixelAt(shot, PixelX(x), PixelY(y)), 0x00FFFFu) << x << " within the loop";
  child_->Send("continue");
  ASSERT_EQ(Next("continued"), "continued");
  EXPECT_TRUE(WaitUntil([&] { return PixelAt(Screenshot(), PixelX(boxX), PixelY(y)) == box; }))
      << "the check box never came back";
  child_->Send("quit");
  EXPECT_EQ(child_->WaitForExit(), 0);
}

TEST_F(WindowPictureTest, NativeControlsLieAboveTheCanvasesAndWork) {
  Launch();
  // The button covers part of the green canvas; a click there is the button's.
  ASSERT_TRUE(MoveTo(210, 190));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  EXPECT_EQ(Next("action "), "action push");
  ASSERT_TRUE(MoveTo(270, 242));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  EXPECT_EQ(Next("check "), "check 1");
  ASSERT_TRUE(Xdotool({"click", "1"}));
  EXPECT_EQ(Next("check "), "check 0");
  for (const auto& line : child_->Lines()) EXPECT_NE(line.rfind("down ", 0), 0u) << line;
  // A click on a native control leaves the keys with the window.
  ASSERT_TRUE(Xdotool({"key", "x"}));
  EXPECT_EQ(Next("key "), "key 120");
}

// A cover that paints nothing and takes presses lies over the native
// controls: they stay on screen, and a click on any kind of them (a push
// button, a check box, a drop-down menu, whose toolkit widget takes presses
// through an inner button, a label) is the cover's, which goes, and works
// none; the next click does what the control does.
TEST_F(WindowPictureTest, ACoverThatTakesPressesTakesThemOverTheNativeControls) {
  Launch();
  ASSERT_NE(ScreenshotShowing(375, 242, 0x806040), nullptr);
  struct Case {
    const char* control;
    int x, y;
    // Keys typed once the next click has shown what it opens (the menu's
    // list), and the line that click reports; a label does nothing.
    std::vector<std::string> keys;
    const char* works;
    // A colour the red canvas takes after the cover has come: once it shows,
    // so does everything the cover changed.
    uint32_t probe;
  };
  const Case cases[] = {
      {"push", 250, 195, {}, "action push", 0x00FFFF},
      {"check", 267, 242, {}, "check 1", 0xFF00FF},
      {"menu", 300, 149, {"Down", "Return"}, "change menu 1", 0xFFFF00},
      {"label", 60, 250, {}, nullptr, 0x808000},
  };
  const fw::Rect aroundTheMenu{PixelX(240), PixelY(100), 160 * scale_, 110 * scale_};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const fw::PicturePtr before = Screenshot();
    child_->Send("cover");
    ASSERT_EQ(Next("covered"), "covered");
    char probe[8];
    std::snprintf(probe, sizeof probe, "%06X", c.probe);
    child_->Send(std::string("recolour red ") + probe);
    ASSERT_EQ(Next("recoloured"), "recoloured");
    const fw::PicturePtr covered = ScreenshotShowing(70, 60, c.probe);
    ASSERT_NE(covered, nullptr);
    EXPECT_EQ(PixelAt(covered, PixelX(c.x), PixelY(c.y)), PixelAt(before, PixelX(c.x), PixelY(c.y)))
        << "the control stays shown";
    ASSERT_TRUE(MoveTo(c.x, c.y));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    EXPECT_EQ(Next("down "), "down cover" + std::string(" ") + std::to_string(c.x) + " " + std::to_string(c.y));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    if (!c.keys.empty()) {
      ASSERT_TRUE(WaitUntil([&] {
        int changed = 0;
        const fw::PicturePtr now = Screenshot();
        for (int y = aroundTheMenu.Top; y < aroundTheMenu.Bottom(); y += 2)
          for (int x = aroundTheMenu.Left; x < aroundTheMenu.Right(); x += 2)
            changed += PixelAt(now, x, y) != PixelAt(covered, x, y);
        return changed > 100;
      })) << "the click did not open the list";
      std::vector<std::string> keys{"key", "--delay", "40"};
      keys.insert(keys.end(), c.keys.begin(), c.keys.end());
      ASSERT_TRUE(Xdotool(keys));
    }
    if (c.works) {
      EXPECT_EQ(Next(c.works), c.works);
    }
    // The first click worked nothing: the one line came from the second
    // (and a label, above the canvas beneath it, takes a click itself).
    child_->Send("bounds");
    ASSERT_NE(Next("bounds "), "");
    const auto& lines = child_->Lines();
    if (c.works) {
      EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.works)), 1);
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("down beneath", 0) == 0; }),
              0);
  }
  child_->Send("quit");
  EXPECT_EQ(child_->WaitForExit(), 0);
}

TEST_F(WindowPictureTest, ScaleTwoGivesRetinaMultipleTwoAndASharpPicture) {
  Launch({"GDK_SCALE=2"});
  EXPECT_EQ(scale_, 2);
  PlaceWhereItFitsAtScaleTwo();
  fw::PicturePtr shot = ScreenshotShowing(70, 60, 0xFF0000);
  ASSERT_NE(shot, nullptr) << "no red canvas at its place";
  // One point is two pixels: the red canvas starts exactly at its corner.
  EXPECT_EQ(PixelAt(shot, PixelX(20), PixelY(20)), 0xFF0000u);
  EXPECT_EQ(PixelAt(shot, PixelX(20) - 1, PixelY(20)), 0x404040u);
  EXPECT_EQ(PixelAt(shot, PixelX(120) - 1, PixelY(100) - 1), 0xFF0000u);
  EXPECT_EQ(PixelAt(shot, PixelX(120), PixelY(100)), 0x404040u);
  // The checkerboard painted at the multiple alternates at every device pixel.
  for (int dx = 0; dx < 6; ++dx) {
    uint32_t a = PixelAt(shot, PixelX(300) + dx, PixelY(60));
    EXPECT_TRUE(a == 0x000000 || a == 0xFFFFFF) << std::hex << a;
    EXPECT_NE(a, PixelAt(shot, PixelX(300) + dx + 1, PixelY(60)));
  }
  // Clicks arrive in points.
  ASSERT_TRUE(MoveTo(150, 30));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  EXPECT_EQ(Next("down "), "down blue 10 10");
}

// ---- Start ----

class WindowStartTest : public ExampleWindowTest {};

TEST_F(WindowStartTest, ModifierKeysHeldAtLaunchAreSeen) {
  struct Case { std::vector<std::string> keys; const char* line; };
  const Case cases[] = {
      {{}, "modifiers shift 0 command 0 option 0"},
      {{"ctrl", "alt"}, "modifiers shift 0 command 1 option 1"},
      {{"shift"}, "modifiers shift 1 command 0 option 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (const auto& k : c.keys) ASSERT_TRUE(Xdotool({"keydown", k}));
    child_ = std::make_unique<Child>();
    ASSERT_TRUE(child_->Start({TESSORA_E2E_EXAMPLE}));
    ASSERT_TRUE(child_->WaitForLine("ready"));
    child_->Send("modifiers");
    EXPECT_EQ(Next("modifiers "), c.line);
    for (const auto& k : c.keys) ASSERT_TRUE(Xdotool({"keyup", k}));
    child_->Send("quit");
    EXPECT_EQ(child_->WaitForExit(), 0);
  }
}

// ---- Window life ----

class WindowLifeTest : public ExampleWindowTest {
 protected:
  void SetUp() override { Launch(); }
};

TEST_F(WindowLifeTest, FullScreenEntersAndLeavesWithItsNotifications) {
  ASSERT_TRUE(Xdotool({"key", "F11"}));
  EXPECT_EQ(Next("menu "), "menu FileFullscreen");
  // Will-enter sees the windowed bounds, did-enter the whole screen.
  EXPECT_EQ(Next("fullscreen "), "fullscreen WillEnter 100 120 400 300 native 0");
  EXPECT_EQ(Next("fullscreen "), "fullscreen DidEnter 0 0 1024 768 native 1");
  ASSERT_TRUE(Xdotool({"key", "F11"}));
  EXPECT_EQ(Next("fullscreen "), "fullscreen WillExit 0 0 1024 768 native 1");
  EXPECT_EQ(Next("fullscreen "), "fullscreen DidExit 100 120 400 300 native 0");
}

TEST_F(WindowLifeTest, FullScreenStartedOutsideTheGameIsReportedTheSameWay) {
  child_->Send("wmfullscreen");
  // Will-enter is made up before the model sees the new size.
  EXPECT_EQ(Next("fullscreen "), "fullscreen WillEnter 100 120 400 300 native 0");
  EXPECT_EQ(Next("fullscreen "), "fullscreen DidEnter 0 0 1024 768 native 1");
  child_->Send("wmfullscreen");
  EXPECT_EQ(Next("fullscreen "), "fullscreen WillExit 0 0 1024 768 native 1");
  EXPECT_EQ(Next("fullscreen "), "fullscreen DidExit 100 120 400 300 native 0");
}

TEST_F(WindowLifeTest, BoundsReadBackAsTheyWereSet) {
  for (const char* set : {"setbounds 150 160 350 250", "setbounds 30 40 420 330"}) {
    child_->Send(set);
    std::istringstream in(set + 10);
    std::string expected = std::string("bounds ") + (set + 10);
    EXPECT_TRUE(WaitUntil([&] {
      child_->Send("bounds");
      return Next("bounds ") == expected;
    })) << expected;
  }
}

TEST_F(WindowLifeTest, ClipboardPictureCanBeReadByOtherPrograms) {
  child_->Send("copy");
  ASSERT_EQ(Next("copied"), "copied");
  RunResult png = e2e::Run({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
  ASSERT_EQ(png.status, 0);
  auto pic = fw::Picture::DecodeImage(reinterpret_cast<const uint8_t*>(png.out.data()), png.out.size());
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->Width(), 30);
  EXPECT_EQ(pic->Height(), 20);
  EXPECT_EQ(PixelAt(pic, 0, 0), 0xF0E0D0u);
  EXPECT_EQ(PixelAt(pic, 20, 15), 0x102030u);
  // And read back by the program itself.
  child_->Send("paste");
  EXPECT_EQ(Next("pasted"), "pasted 30 20 " + std::to_string(0xF0E0D0));
}

TEST_F(WindowLifeTest, MinimisedWindowMakesTheProcessInvisible) {
  child_->Send("visible");
  EXPECT_EQ(Next("visible "), "visible 1");
  ASSERT_TRUE(Xdotool({"windowminimize", "--sync", window_}));
  EXPECT_TRUE(WaitUntil([&] {
    child_->Send("visible");
    return Next("visible ") == "visible 0";
  }));
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", window_}));
  EXPECT_TRUE(WaitUntil([&] {
    child_->Send("visible");
    return Next("visible ") == "visible 1";
  }));
}

TEST_F(WindowLifeTest, SoundLoadsAndPlaysWithoutASoundCard) {
  child_->Send(std::string("sound ") + TESSORA_E2E_DATA + "/tone.mp3");
  EXPECT_EQ(Next("sound "), "sound 1");
}

TEST_F(WindowLifeTest, MessageDialogShowsItsCaptionsAndReportsTheAnswer) {
  struct Case { const char* command; const char* key; const char* place; const char* answer; };
  for (Case c : {Case{"dialog", "Return", "on-screen", "answer action"},
                 Case{"dialog", "Escape", "on-screen", "answer cancel"},
                 Case{"dialog within", "Return", "on-window", "answer action"}}) {
    SCOPED_TRACE(std::string(c.command) + " " + c.key);
    child_->Send(c.command);
    EXPECT_EQ(Next("buttons "), std::string("buttons [Cancel] [Clear] ") + c.place);
    // The dialog takes the focus; keys then go to it.
    ASSERT_TRUE(WaitForDialogFocus());
    ASSERT_TRUE(Xdotool({"key", c.key}));
    EXPECT_EQ(Next("answer "), c.answer);
  }
}

TEST_F(WindowLifeTest, AMessageFromAnotherThreadComesUpThroughTheMainLoop) {
  child_->Send("message-from-thread");
  EXPECT_EQ(Next("posted"), "posted");
  ASSERT_TRUE(WaitForDialogFocus());
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  // The program goes on answering once the message is dismissed.
  child_->Send("visible");
  EXPECT_EQ(Next("visible "), "visible 1");
}

TEST_F(WindowLifeTest, FileDialogsAnswerTheChosenFileOrNothing) {
  const char* work = std::getenv("TESSORA_E2E_WORKDIR");
  ASSERT_NE(work, nullptr) << "run under run_under_xvfb.sh";
  std::filesystem::path existing = std::filesystem::path(work) / "highscore.dat";
  std::ofstream(existing) << "x";
  // Open: a path given to the location field (Ctrl+L shows it, focused)
  // and Return choose the file. The chooser loads the folder it shows
  // meanwhile, and a load that ends after the paste can empty the field
  // again (the toolkit's own doing, seen on a busy machine): Return then
  // finds no path and the dialog stays. Such a try is cancelled, which the
  // program must answer as a cancel and nothing else, and made again, three
  // tries at most.
  std::string opened;
  for (int attempt = 0; attempt < 3 && opened.empty(); ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt + 1));
    child_->Send("open");
    ASSERT_EQ(Next("open shown"), "open shown");
    ASSERT_TRUE(WaitForDialogFocus());
    ASSERT_TRUE(Xdotool({"key", "ctrl+l"}));
    ASSERT_TRUE(PasteIntoEmptiedField(existing.string())) << "the open dialog took no pasted path";
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    opened = child_->WaitForLine("file ", 10s).value_or("");
    if (!opened.empty()) break;
    // A first Escape may only close the location field's completion.
    std::string cancelled;
    for (int escape = 0; escape < 4 && cancelled.empty(); ++escape) {
      ASSERT_TRUE(Xdotool({"key", "Escape"}));
      cancelled = child_->WaitForLine("file ", 3s).value_or("");
    }
    ASSERT_EQ(cancelled, "file none") << "the dialog left after a try without a path";
    RecordProperty("open_tries", attempt + 2);
  }
  EXPECT_EQ(opened, "file " + existing.string());
  // Save: the suggested name is taken as it stands.
  std::filesystem::path saved = std::filesystem::path(work) / "export.dat";
  child_->Send("save " + saved.string());
  ASSERT_EQ(Next("save shown"), "save shown");
  ASSERT_TRUE(WaitForDialogFocus());
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  EXPECT_EQ(Next("file "), "file " + saved.string());
  // Cancelled: nothing.
  child_->Send("open");
  ASSERT_EQ(Next("open shown"), "open shown");
  ASSERT_TRUE(WaitForDialogFocus());
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  EXPECT_EQ(Next("file "), "file none");
}

TEST_F(WindowLifeTest, SecondStartHandsOverToTheRunningOne) {
  Child second;
  ASSERT_TRUE(second.Start({TESSORA_E2E_EXAMPLE}));
  EXPECT_EQ(second.WaitForExit(), 0);
  // Its output has ended by now: no window of its own was ever ready.
  EXPECT_FALSE(second.WaitForLine("ready")) << "the second start opened a window";
  // The first one runs on.
  child_->Send("retina");
  EXPECT_EQ(Next("retina "), "retina 1");
}

// On a desktop where nothing opens web addresses, an address is answered as
// not opened (so the game can give it to the player), though GTK hands a
// window's address on and answers success.
TEST_F(WindowLifeTest, AnAddressNothingOpensIsAnsweredAsNotOpened) {
  const char* work = std::getenv("TESSORA_E2E_WORKDIR");
  ASSERT_NE(work, nullptr) << "run under run_under_xvfb.sh";
  child_->Send("quit");
  ASSERT_EQ(child_->WaitForExit(), 0);
  // Folders of its own, with no application in them.
  const std::filesystem::path bare = std::filesystem::path(work) / "no-browser";
  for (const char* folder : {"config", "data", "system"}) std::filesystem::create_directories(bare / folder);
  Launch({"XDG_CONFIG_HOME=" + (bare / "config").string(), "XDG_DATA_HOME=" + (bare / "data").string(),
          "XDG_DATA_DIRS=" + (bare / "system").string()});
  if (HasFatalFailure()) return;
  child_->Send("url https://example.org/tessora.html");
  EXPECT_EQ(Next("url "), "url 0");
}

TEST_F(WindowLifeTest, UrlsGoToTheDefaultBrowserUntouchedAndWithoutAShell) {
  const char* work = std::getenv("TESSORA_E2E_WORKDIR");
  ASSERT_NE(work, nullptr) << "run under run_under_xvfb.sh";
  std::filesystem::path apps = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "applications";
  std::filesystem::create_directories(apps);
  std::filesystem::path record = std::filesystem::path(work) / "url.txt";
  {
    std::ofstream desktop(apps / "tessora-e2e-browser.desktop");
    desktop << "[Desktop Entry]\nType=Application\nName=E2E Browser\nExec=" << TESSORA_E2E_EXAMPLE
            << " --record-url " << record.string() << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream list(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "mimeapps.list");
    list << "[Default Applications]\nx-scheme-handler/http=tessora-e2e-browser.desktop\n"
            "x-scheme-handler/https=tessora-e2e-browser.desktop\n";
  }
  // Characters a shell would act on must reach the browser as they are.
  const std::string url = "https://example.org/sharer.php?u=https%3A%2F%2Fexample.org%2FTessora%2F&a=$(x);b|c";
  child_->Send("url " + url);
  EXPECT_EQ(Next("url "), "url 1");
  std::string got;
  EXPECT_TRUE(WaitUntil([&] {
    std::ifstream in(record);
    std::getline(in, got);
    return !got.empty();
  })) << "the browser was never started";
  EXPECT_EQ(got, url);
}

TEST_F(WindowLifeTest, UserResizesAreReportedAndKeepTheMinimumSize) {
  // The window manager resizes the toplevel; the menu bar keeps its height.
  ASSERT_TRUE(Xdotool({"windowsize", "--sync", window_, "500", "400"}));
  std::string line = Next("resized ");
  auto n = Numbers(line);
  ASSERT_EQ(n.size(), 2u) << line;
  EXPECT_EQ(n[0], 500);
  long menuBar = 400 - n[1];
  EXPECT_GT(menuBar, 0) << "the menu bar lies above the content";
  ASSERT_TRUE(Xdotool({"windowsize", "--sync", window_, "50", "50"}));
  EXPECT_EQ(Next("resized "), "resized 200 150");
}

TEST_F(WindowLifeTest, DraggingTheFrameGivesResizingStepsThenResized) {
  // The window manager's grip at the frame's bottom-right corner.
  ASSERT_TRUE(MoveTo(width_ - 2, height_ + 2));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  for (int step = 1; step <= 3; ++step) ASSERT_TRUE(MoveTo(width_ - 2 + 20 * step, height_ + 2 + 10 * step));
  EXPECT_TRUE(FirstDragStepSeen(width_ - 2 + 60, height_ + 2 + 30)) << "no step while the button was held";
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  EXPECT_EQ(Next("resized "), "resized 460 330");
  int settled = 0;
  for (const auto& line : child_->Lines()) settled += line.rfind("resized ", 0) == 0;
  EXPECT_EQ(settled, 1) << "the size settles once, on release";
}

TEST_F(WindowLifeTest, AFrameDragTheProgramLagsBehindSettlesOnceAtTheFinalSize) {
  // The rest of the drag and the release happen while the program is busy;
  // their sizes and the release reach it afterwards, in one go.
  struct Case { const char* name; const char* stall; };
  const Case cases[] = {
      {"busy", "stall 500"},
      // GTK lays the last size out later still, the release long seen.
      {"busy, then its layout late", "stall 500 400"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case drags a window of the first size: a program of its own, the
    // first runs on SetUp's.
    if (!first) {
      child_->Send("quit");
      ASSERT_EQ(child_->WaitForExit(), 0);
      Launch();
      if (HasFatalFailure()) return;
    }
    first = false;
    ASSERT_TRUE(MoveTo(width_ - 2, height_ + 2));
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    for (int step = 1; step <= 2; ++step) ASSERT_TRUE(MoveTo(width_ - 2 + 20 * step, height_ + 2 + 10 * step));
    EXPECT_TRUE(FirstDragStepSeen(width_ - 2 + 40, height_ + 2 + 20)) << "no step while the button was held";
    child_->Send(c.stall);
    ASSERT_EQ(Next("stalling"), "stalling");
    ASSERT_TRUE(MoveTo(width_ - 2 + 60, height_ + 2 + 30));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    ASSERT_EQ(Next("stalled"), "stalled");
    EXPECT_EQ(Next("resized "), "resized 460 330");
    // Well after the size settled, nothing more came.
    child_->Send("after 500");
    ASSERT_EQ(Next("after"), "after");
    int settled = 0;
    for (const auto& line : child_->Lines()) settled += line.rfind("resized ", 0) == 0;
    EXPECT_EQ(settled, 1) << "the size settles once, on release";
  }
}

TEST_F(WindowLifeTest, QuitRequestsRunTheCloseHandlers) {
  struct Case { const char* name; std::function<void()> ask; };
  const Case cases[] = {
      {"SIGTERM", [&] { child_->Signal(SIGTERM); }},
      {"SIGINT", [&] { child_->Signal(SIGINT); }},
      {"SIGHUP", [&] { child_->Signal(SIGHUP); }},
      {"Ctrl+Q", [&] { Xdotool({"key", "ctrl+q"}); }},
      {"close box", [&] { Xdotool({"key", "alt+F4"}); }},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a program of its own; the first runs on SetUp's.
    if (!first) Launch();
    first = false;
    c.ask();
    EXPECT_EQ(Next("close"), "close");
    EXPECT_EQ(Next("app-close"), "app-close");
    EXPECT_EQ(child_->WaitForExit(), 0);
  }
}

}  // namespace
