#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "records/MyWindowManager.h"

namespace {

class FakeWindow : public BoundsWindow {
 public:
  FakeWindow(int32_t l, int32_t t, int32_t w, int32_t h) : r{l, t, w, h} {}
  int32_t Left() const override { return r.Left; }
  int32_t Top() const override { return r.Top; }
  int32_t Width() const override { return r.Width; }
  int32_t Height() const override { return r.Height; }
  void SetLeft(int32_t v) override { r.Left = v; }
  void SetTop(int32_t v) override { r.Top = v; }
  void SetWidth(int32_t v) override { r.Width = v; }
  void SetHeight(int32_t v) override { r.Height = v; }
  int32_t MinWidth() const override { return minW; }
  int32_t MinHeight() const override { return minH; }
  int32_t MaxWidth() const override { return maxW; }
  int32_t MaxHeight() const override { return maxH; }
  bool IsNativeFullScreen() const override {
    if (queryFails) throw std::runtime_error("native window gone");
    return fullScreen;
  }

  ScreenRect r;
  int32_t minW = 0, minH = 0, maxW = 0, maxH = 0;
  bool fullScreen = false;
  bool queryFails = false;
};

struct FakeScreen {
  ScreenRect full;
  ScreenRect available;
};

class FakeScreens : public ScreenList {
 public:
  int32_t ScreenCount() const override { return static_cast<int32_t>(screens.size()); }
  ScreenRect Screen(int32_t i) const override { return screens.at(i).full; }
  ScreenRect AvailableScreen(int32_t i) const override { return screens.at(i).available; }
  std::vector<FakeScreen> screens;
};

class FakeWindows : public WindowList {
 public:
  int32_t WindowCount() const override { return static_cast<int32_t>(windows.size()); }
  BoundsWindow* Window(int32_t i) const override { return windows.at(i); }
  std::vector<BoundsWindow*> windows;
};

// A 1440 x 900 screen whose desktop panels take 22 points at the top and 4
// at the bottom: windows belong in the 1440 x 874 area between them.
const FakeScreen kScreenWithPanels{{0, 0, 1440, 900}, {0, 22, 1440, 874}};

class WindowBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace MyWindowManager;
    sKey.clear();
    for (auto* v : {&iLeft, &iTop, &iWidth, &iHeight, &iLastHeight, &iLastWidth, &iLastX, &iLastY}) v->clear();
    screens.screens = {kScreenWithPanels};
    MyWindowManager::SetScreens(&screens);
    MyWindowManager::SetWindows(&windows);
  }
  void TearDown() override {
    MyWindowManager::SetScreens(nullptr);
    MyWindowManager::SetWindows(nullptr);
  }
  FakeScreens screens;
  FakeWindows windows;
};

void ExpectRect(const FakeWindow& w, ScreenRect e) {
  EXPECT_EQ(w.r.Left, e.Left);
  EXPECT_EQ(w.r.Top, e.Top);
  EXPECT_EQ(w.r.Width, e.Width);
  EXPECT_EQ(w.r.Height, e.Height);
}

TEST_F(WindowBoundsTest, CheckWindowBoundsKeepsWindowInAvailableArea) {
  struct Case {
    ScreenRect before, after;
  } cases[] = {
      {{-50, 10, 587, 471}, {0, 44, 587, 471}},     // pulled right and below the title-bar allowance
      {{1200, 700, 587, 1000}, {853, 44, 587, 852}},  // too tall: shrunk, then pulled back up and left
      {{100, 100, 587, 471}, {100, 100, 587, 471}},   // already inside: untouched
      {{0, 0, 3000, 2000}, {0, 44, 1440, 852}},       // larger than the screen
  };
  for (const Case& c : cases) {
    FakeWindow w(c.before.Left, c.before.Top, c.before.Width, c.before.Height);
    MyWindowManager::CheckWindowBounds(&w);
    SCOPED_TRACE(c.before.Left);
    ExpectRect(w, c.after);
  }
}

TEST_F(WindowBoundsTest, CheckWindowBoundsLeavesWindowAloneWhenItCannotJudge) {
  FakeWindow full(-50, 10, 587, 471);
  full.fullScreen = true;
  MyWindowManager::CheckWindowBounds(&full);
  ExpectRect(full, {-50, 10, 587, 471});

  // A failing native query counts as "not full screen".
  FakeWindow failing(-50, 10, 587, 471);
  failing.queryFails = true;
  MyWindowManager::CheckWindowBounds(&failing);
  ExpectRect(failing, {0, 44, 587, 471});

  MyWindowManager::CheckWindowBounds(nullptr);

  screens.screens.clear();
  FakeWindow noScreen(-50, 10, 587, 471);
  MyWindowManager::CheckWindowBounds(&noScreen);
  ExpectRect(noScreen, {-50, 10, 587, 471});

  // An available area with no room below the title bar gives no size to set.
  screens.screens = {{{0, 0, 100, 20}, {0, 0, 100, 20}}};
  FakeWindow tiny(5, 5, 50, 50);
  MyWindowManager::CheckWindowBounds(&tiny);
  ExpectRect(tiny, {5, 5, 50, 50});
}

TEST_F(WindowBoundsTest, ScreenForWindowPicksLargestOverlap) {
  screens.screens = {{{0, 0, 1000, 800}, {0, 22, 1000, 778}}, {{1000, 0, 1000, 800}, {1000, 0, 1000, 800}}};
  struct Case {
    ScreenRect window;
    int32_t screen;
  } cases[] = {
      {{900, 100, 200, 100}, 0},    // equal overlap: the lower index
      {{950, 100, 200, 100}, 1},    // mostly on the right screen
      {{5000, 5000, 100, 100}, 0},  // outside every screen
      {{1500, -50, 100, 100}, 1},
  };
  for (const Case& c : cases) {
    FakeWindow w(c.window.Left, c.window.Top, c.window.Width, c.window.Height);
    EXPECT_EQ(MyWindowManager::GetScreenForWindow(&w), c.screen) << c.window.Left;
  }
  EXPECT_EQ(MyWindowManager::GetScreenForWindow(nullptr), -1);

  // Rectangles near the integer limits must not wrap around.
  FakeWindow huge(2147483000, 0, 2000, 100);
  EXPECT_EQ(MyWindowManager::GetScreenForWindow(&huge), 0);
}

TEST_F(WindowBoundsTest, StoreAndGetBoundsByName) {
  FakeWindow w(120, 80, 587, 471);
  MyWindowManager::StoreBounds(&w, "my window");
  EXPECT_EQ(MyWindowManager::sKey, std::vector<std::string>{"my_window"});

  FakeWindow other(300, 300, 600, 500);
  MyWindowManager::GetBounds(&other, "my_window", false);
  ExpectRect(other, {120, 80, 587, 471});

  // Storing again overwrites, under either spelling.
  other.r = {200, 90, 700, 500};
  MyWindowManager::StoreBounds(&other, "my_window");
  EXPECT_EQ(MyWindowManager::sKey.size(), 1u);
  MyWindowManager::GetBounds(&w, "my window", false);
  ExpectRect(w, {200, 90, 700, 500});

  MyWindowManager::StoreBounds(nullptr, "x");
  MyWindowManager::GetBounds(nullptr, "my window");
  EXPECT_EQ(MyWindowManager::sKey.size(), 1u);
}

TEST_F(WindowBoundsTest, GetBoundsAppliesSizeLimitsAndScreen) {
  MyWindowManager::WindowBoundsFromString("small 100 100 300 200,big 100 100 1300 800,broken 100 100 0 -5");
  struct Case {
    const char* name;
    int32_t maxW, maxH;
    ScreenRect after;
  } cases[] = {
      {"small", 1200, 700, {100, 100, 587, 471}},   // raised to the minimum
      {"big", 1200, 700, {100, 100, 1200, 700}},    // lowered to the maximum
      {"big", 0, 0, {100, 96, 1300, 800}},          // no maximum: kept, then fitted on screen
      {"never stored", 0, 0, {0, 44, 640, 480}},  // own rectangle, still pulled on screen
      {"broken", 0, 0, {100, 100, 640, 480}},       // a stored size of 0 or less keeps the window's size
  };
  for (const Case& c : cases) {
    FakeWindow w(-40, 10, 640, 480);
    w.minW = 587;
    w.minH = 471;
    w.maxW = c.maxW;
    w.maxH = c.maxH;
    MyWindowManager::GetBounds(&w, c.name);
    SCOPED_TRACE(c.name);
    ExpectRect(w, c.after);
  }
}

TEST_F(WindowBoundsTest, BoundsStringRoundTrip) {
  FakeWindow a(120, 80, 587, 471), b(-10, 300, 800, 600);
  MyWindowManager::StoreBounds(&a, "game");
  MyWindowManager::StoreBounds(&b, "level list");
  const std::string s = MyWindowManager::WindowBoundsString();
  EXPECT_EQ(s, "game 120 80 587 471,level_list -10 300 800 600");

  // Into empty lists: the same entries in the same order.
  MyWindowManager::sKey.clear();
  for (auto* v : {&MyWindowManager::iLeft, &MyWindowManager::iTop, &MyWindowManager::iWidth, &MyWindowManager::iHeight})
    v->clear();
  MyWindowManager::WindowBoundsFromString(s);
  EXPECT_EQ(MyWindowManager::WindowBoundsString(), s);

  // Into lists that hold the names already: duplicates, the first one wins.
  a.r = {1, 2, 3, 4};
  MyWindowManager::StoreBounds(&a, "game");
  MyWindowManager::WindowBoundsFromString(s);
  EXPECT_EQ(MyWindowManager::sKey.size(), 4u);
  EXPECT_EQ(MyWindowManager::WindowBoundsString(), "game 1 2 3 4,level_list -10 300 800 600," + s);

  MyWindowManager::sKey.clear();
  MyWindowManager::WindowBoundsFromString("");
  EXPECT_TRUE(MyWindowManager::sKey.empty());
}

TEST_F(WindowBoundsTest, DamagedBoundsStringReadsWhatItCan) {
  MyWindowManager::WindowBoundsFromString("game 12 x,other 99999999999 -99999999999 5 6 7");
  EXPECT_EQ(MyWindowManager::WindowBoundsString(), "game 12 0 0 0,other 2147483647 -2147483648 5 6");
}

TEST_F(WindowBoundsTest, DisplayChangeChecksEveryWindow) {
  FakeWindow w(100, 100, 587, 471);
  windows.windows = {&w};
  EXPECT_TRUE(MyWindowManager::CheckDisplayChange());
  EXPECT_FALSE(MyWindowManager::CheckDisplayChange());

  // A 200-point panel comes on the left: the window is pushed right.
  screens.screens[0].available = {200, 22, 1240, 874};
  EXPECT_TRUE(MyWindowManager::CheckDisplayChange());
  ExpectRect(w, {200, 100, 587, 471});
  EXPECT_FALSE(MyWindowManager::CheckDisplayChange());

  // A second screen appears, then goes away with a window on it.
  screens.screens.push_back({{1440, 0, 1024, 768}, {1440, 0, 1024, 768}});
  EXPECT_TRUE(MyWindowManager::CheckDisplayChange());
  w.r = {1600, 100, 587, 471};
  screens.screens.pop_back();
  EXPECT_TRUE(MyWindowManager::CheckDisplayChange());
  ExpectRect(w, {853, 100, 587, 471});
}

}  // namespace
