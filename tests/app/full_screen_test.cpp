// Full screen on both roads: the desktop's own, through the window manager,
// and the older one, where the window covers the screen and the grow
// handle resizes it.
#include <gtest/gtest.h>

#include "app/FullScreen.h"
#include "support/GameWindowFixture.h"

namespace {

using fw::FullScreenTransition;

class FullScreenTest : public GameWindowTest {
 protected:
  std::vector<FullScreenTransition> steps;
  // Records each step the window hears, then lets the game handle it.
  void Watch(winGame& w) {
    auto inner = w.FullScreenObserver;
    w.FullScreenObserver = [this, inner](FullScreenTransition s) {
      steps.push_back(s);
      if (inner) inner(s);
    };
  }
  std::optional<fw::Rect> StoredGameBounds() {
    for (size_t i = 0; i < MyWindowManager::sKey.size(); ++i)
      if (MyWindowManager::sKey[i] == "game")
        return fw::Rect{MyWindowManager::iLeft[i], MyWindowManager::iTop[i], MyWindowManager::iWidth[i],
                        MyWindowManager::iHeight[i]};
    return std::nullopt;
  }
};

TEST_F(FullScreenTest, NativeRoadFollowsTheWindowManagersSteps) {
  winGame& w = Start();
  w.SetBounds(100, 80, 640, 480);
  Watch(w);
  w.SetFullscreen(true);
  EXPECT_TRUE(WinGameAccess::bResizing(w));
  EXPECT_TRUE(Preferences::Fullscreen) << "set at once";
  hb.RunPending();
  EXPECT_EQ(steps, (std::vector<FullScreenTransition>{FullScreenTransition::WillEnter, FullScreenTransition::DidEnter}));
  EXPECT_TRUE(w.IsNativeFullScreen());
  EXPECT_EQ(w.Width(), 1440);
  EXPECT_FALSE(WinGameAccess::bResizing(w)) << "the resize to the screen ended it";
  EXPECT_EQ(StoredGameBounds(), (fw::Rect{100, 80, 640, 480})) << "stored at will-enter";
  // The layout follows the new size.
  EXPECT_GT(w.cGameBoard->Width(), 600);

  w.SetFullscreen(false);
  hb.RunPending();
  EXPECT_FALSE(Preferences::Fullscreen);
  EXPECT_EQ(w.Bounds(), (fw::Rect{100, 80, 640, 480}));
  EXPECT_EQ(steps.size(), 4u);
}

TEST_F(FullScreenTest, SameStateSendsNoToggleAndHoldsTheGuardUntilTheNextResize) {
  winGame& w = Start();
  int before = hb.FullScreenRequests;
  w.SetFullscreen(false);
  EXPECT_EQ(hb.FullScreenRequests, before);
  EXPECT_FALSE(Preferences::Fullscreen);
  EXPECT_TRUE(WinGameAccess::bResizing(w));
  EXPECT_TRUE(fw::headless::ChooseMenuItem("FileFullscreen"));
  EXPECT_EQ(hb.FullScreenRequests, before) << "ignored while the guard holds";
  fw::headless::UserResize(w, 600, 480);
  EXPECT_FALSE(WinGameAccess::bResizing(w));
}

TEST_F(FullScreenTest, QuitInNativeFullScreenStartsTheNextRunInFullScreenAtTheOldRectangle) {
  winGame& w = Start();
  w.SetBounds(90, 70, 600, 450);
  w.SetFullscreen(true);
  hb.RunPending();
  ASSERT_TRUE(w.IsNativeFullScreen());
  Quit();
  ResetGameState();
  winGame& again = Start();
  EXPECT_TRUE(Preferences::Fullscreen);
  hb.RunPending();
  EXPECT_TRUE(again.IsNativeFullScreen()) << "the start-up step entered full screen";
  again.SetFullscreen(false);
  hb.RunPending();
  EXPECT_EQ(again.Bounds(), (fw::Rect{90, 70, 600, 450}));
}

TEST_F(FullScreenTest, FullScreenEnteredByTheDesktopIsFollowedToo) {
  winGame& w = Start();
  w.ToggleNativeFullScreen();  // the window manager's own control
  hb.RunPending();
  EXPECT_TRUE(Preferences::Fullscreen);
  w.ToggleNativeFullScreen();
  hb.RunPending();
  EXPECT_FALSE(Preferences::Fullscreen);
}

TEST_F(FullScreenTest, RefusedRequestDoesNotLeaveTheGameStuck) {
  winGame& w = Start();
  hb.RefuseNativeFullScreen = true;
  EXPECT_TRUE(fw::headless::ChooseMenuItem("FileFullscreen"));
  hb.Advance(300);
  EXPECT_TRUE(WinGameAccess::bResizing(w)) << "still waiting for the answer";
  hb.Advance(2500);
  // The next command finds the request unanswered: the setting follows the
  // real state and the command works again.
  hb.RefuseNativeFullScreen = false;
  EXPECT_TRUE(fw::headless::ChooseMenuItem("FileFullscreen"));
  hb.RunPending();
  EXPECT_TRUE(w.IsNativeFullScreen());
  EXPECT_TRUE(Preferences::Fullscreen);
}

// The settle step after a full-screen change fires once: were it to repeat,
// it would restart the wait for full-resolution drawing every time and the
// board would stay coarse after every move. Entering on the native road (the
// did-enter step arms it after the resize), a command that changes nothing
// (no toggle, so no resize arms it again) and the game's own (the resize
// comes before the command arms it) each arm it last.
TEST_F(FullScreenTest, EveryFullScreenChangeSettlesOnceAndTheBoardSharpensAfterAMove) {
  struct Case {
    const char* road;
    bool native;
    bool enter;
  };
  const Case cases[] = {{"native road, entering", true, true},
                        {"native road, already windowed", true, false},
                        {"game's own, entering", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    DesktopFullScreen::SetOfferedForTesting(c.native);
    winGame& w = Start();
    CloseLaunchInstructions(w);
    hb.Advance(1000);
    w.SetFullscreen(c.enter);
    hb.RunPending();  // the window manager's answer, if any
    hb.Advance(150);
    EXPECT_EQ(w.tmrAnimDone->Mode(), 0) << "fired once";
    // A move draws the board fast; 250 ms later it is drawn sharp again.
    w.pBoardPuzzle->SetNoHighRes(true);
    w.tmrDisableFastRender->SetMode(2);
    hb.Advance(300);
    EXPECT_FALSE(w.pBoardPuzzle->NoHighRes());
    // Windowed again, so the next start does not begin in full screen.
    w.SetFullscreen(false);
    hb.RunPending();
    Restart();
  }
}

TEST_F(FullScreenTest, ScreenChangeInFullScreenKeepsAValidLayout) {
  winGame& w = Start();
  w.SetFullscreen(true);
  hb.RunPending();
  fw::ScreenInfo small;
  small.Width = small.AvailableWidth = 1024;
  small.Height = small.AvailableHeight = 768;
  hb.SetScreens({small});
  // The window manager fits the full-screen window to the new screen.
  w.DispatchResized(1024, 768);
  app->DispatchActivate(true);
  EXPECT_EQ(w.Width(), 1024);
  EXPECT_LE(w.cGameBoard->Left() + w.cGameBoard->Width(), 1024);
  EXPECT_LE(w.cGameBoard->Top() + w.cGameBoard->Height(), 768);
}

TEST_F(FullScreenTest, OlderRoadCoversTheScreenAndHidesTheMenuBarOnTheMainScreen) {
  DesktopFullScreen::SetOfferedForTesting(false);
  winGame& w = Start();
  EXPECT_TRUE(w.cGrowHandle->VisibleSetting()) << "shown on this road";
  w.SetBounds(100, 100, 600, 450);
  w.SetFullscreen(true);
  EXPECT_TRUE(w.FullScreen());
  EXPECT_FALSE(w.MenuBarVisible());
  EXPECT_FALSE(w.cGrowHandle->VisibleSetting());
  EXPECT_TRUE(Preferences::Fullscreen);
  EXPECT_EQ(StoredGameBounds(), (fw::Rect{100, 100, 600, 450}));
  // Leaving stores nothing over the windowed rectangle.
  w.SetFullscreen(false);
  EXPECT_FALSE(w.FullScreen());
  EXPECT_TRUE(w.MenuBarVisible());
  EXPECT_TRUE(w.cGrowHandle->VisibleSetting());
  EXPECT_EQ(StoredGameBounds(), (fw::Rect{100, 100, 600, 450}));
  EXPECT_EQ(w.Bounds(), (fw::Rect{100, 100, 600, 450}));
}

TEST_F(FullScreenTest, OlderRoadOnASecondaryScreenKeepsTheMenuBar) {
  DesktopFullScreen::SetOfferedForTesting(false);
  fw::ScreenInfo main{0, 0, 1440, 900, 0, 24, 1440, 876};
  fw::ScreenInfo second{1440, 0, 1280, 1024, 1440, 0, 1280, 1024};
  hb.SetScreens({main, second});
  winGame& w = Start();
  w.SetBounds(1600, 100, 600, 450);
  w.SetFullscreen(true);
  EXPECT_TRUE(w.MenuBarVisible());
  w.tmrFullscreenMouseMove_Action();
  EXPECT_TRUE(w.MenuBarVisible()) << "the reveal check changes nothing there";
}

TEST(FullScreenArithmetic, MenuBarRevealBandIsTheWindowsOuterEdge) {
  struct Case {
    int x, y;
    bool shown;
  };
  // Window 800 x 600.
  const Case cases[] = {{0, 300, true},   {1, 300, false},  {400, 1, true},   {400, 2, false},
                        {799, 300, true}, {798, 300, false}, {400, 599, true}, {400, 598, false},
                        {-5, -5, true},   {400, 300, false}};
  for (const Case& c : cases) EXPECT_EQ(InMenuBarRevealBand(c.x, c.y, 800, 600), c.shown) << c.x << "," << c.y;
}

TEST_F(FullScreenTest, MenuBarRevealRunsOncePerPeriodOfMoves) {
  DesktopFullScreen::SetOfferedForTesting(false);
  winGame& w = Start();
  w.SetFullscreen(true);
  ASSERT_FALSE(w.MenuBarVisible());
  w.Event_MouseMove(0, 300);
  EXPECT_EQ(w.tmrFullscreenMouseMove->Mode(), 1);
  hb.Advance(100);
  std::optional<int64_t> due = hb.TimerDueInMs(*w.tmrFullscreenMouseMove);
  w.Event_MouseMove(5, 300);  // does not restart the countdown
  EXPECT_EQ(hb.TimerDueInMs(*w.tmrFullscreenMouseMove), due);
  hb.SetPointer(w.Left(), w.Top() + 300);
  hb.Advance(200);
  EXPECT_TRUE(w.MenuBarVisible());
  EXPECT_EQ(w.tmrFullscreenMouseMove->Mode(), 0) << "it does not re-arm itself";
  hb.SetPointer(w.Left() + 400, w.Top() + 300);
  w.Event_MouseMove(400, 300);
  hb.Advance(300);
  EXPECT_FALSE(w.MenuBarVisible());
}

TEST(FullScreenArithmetic, GrowHandleStepKeepsTheMinimumAndTheScreensEdge) {
  struct Case {
    int px, py, left, top;
    int width, height;
  };
  // Offsets 5 and 4, minimum 392 x 275, usable area ending at 1440 x 900.
  const Case cases[] = {
      {900, 700, 100, 100, 805, 604},    // follows the pointer
      {150, 150, 100, 100, 392, 275},    // up and left past the minimum
      {2000, 2000, 100, 100, 1340, 800}, // stopped at the usable area
      {1500, 500, 1200, 100, 240, 404},  // less than the minimum left: the edge wins
  };
  for (const Case& c : cases) {
    GrowStepSize s = GrowHandleStep({c.px, c.py, 5, 4, c.left, c.top, 392, 275, 1440, 900});
    EXPECT_EQ(s.width, c.width) << c.px;
    EXPECT_EQ(s.height, c.height) << c.py;
  }
}

TEST_F(FullScreenTest, GrowHandleResizesUntilTheButtonIsReleased) {
  DesktopFullScreen::SetOfferedForTesting(false);
  winGame& w = Start();
  w.SetBounds(100, 100, 587, 471);
  ASSERT_TRUE(w.cGrowHandle->Visible());
  EXPECT_EQ(w.cGrowHandle->Left() + w.cGrowHandle->Width(), 587) << "flush with the corner";
  EXPECT_EQ(w.cGrowHandle->Top() + w.cGrowHandle->Height(), 471);
  int hx = w.cGrowHandle->Left() + w.cGrowHandle->Width() - 3;
  int hy = w.cGrowHandle->Top() + w.cGrowHandle->Height() - 2;
  fw::headless::SendMouseDown(w, hx, hy);
  EXPECT_TRUE(WinGameAccess::bResizing(w));
  EXPECT_EQ(w.tmrWindowResize->Mode(), 2);
  // The pointer moves without drag events: the timer follows it.
  hb.SetPointer(100 + 800 - 3, 100 + 600 - 2);
  hb.Advance(100);
  EXPECT_EQ(w.Width(), 800);
  EXPECT_EQ(w.Height(), 600);
  EXPECT_TRUE(WinGameAccess::bResizing(w));
  hb.SetButtonDown(false);
  hb.Advance(100);
  EXPECT_FALSE(WinGameAccess::bResizing(w));
  EXPECT_EQ(w.tmrWindowResize->Mode(), 0);
  EXPECT_EQ(w.tmrAnimDone->Mode(), 1);
  EXPECT_EQ(w.cGrowHandle->Left() + w.cGrowHandle->Width(), 800) << "it stays in the corner";
}

TEST_F(FullScreenTest, GrowHandleIsNeverShownOnTheNativeRoad) {
  winGame& w = Start();
  EXPECT_FALSE(w.cGrowHandle->Visible());
  w.SetFullscreen(true);
  hb.RunPending();
  w.SetFullscreen(false);
  hb.RunPending();
  EXPECT_FALSE(w.cGrowHandle->Visible());
}

}  // namespace
