// Window events whose effect a player sees: where the window lands after
// full screen on a smaller screen, when the end of fast rendering repaints
// the window, a press on the bare window taking the keyboard focus, and
// the start-up questions offering a way out.
#include <gtest/gtest.h>

#include "support/GameWindowFixture.h"

namespace {

class WindowEventsTest : public GameWindowTest {
 protected:
  // The game at rest: instructions closed, every settle step done.
  winGame& StartAtRest() {
    winGame& w = Start();
    CloseLaunchInstructions(w);
    hb.Advance(2000);
    return w;
  }
  // An input timer that runs but does not come due during the test, so
  // that its own action draws nothing.
  static void Hold(fw::Timer* t) {
    t->SetPeriod(100000);
    t->SetMode(2);
  }
};

// The screen shrank while the window filled it: leaving full screen brings
// the old rectangle back, and it must still lie on the screen.
TEST_F(WindowEventsTest, LeavingFullScreenOnASmallerScreenKeepsTheWindowOnIt) {
  winGame& w = Start();
  w.SetBounds(760, 380, 640, 480);
  w.SetFullscreen(true);
  hb.RunPending();
  ASSERT_TRUE(w.IsNativeFullScreen());
  fw::ScreenInfo small;
  small.Width = small.AvailableWidth = 1024;
  small.Height = small.AvailableHeight = 768;
  hb.SetScreens({small});
  w.SetFullscreen(false);
  hb.RunPending();
  ASSERT_FALSE(w.IsNativeFullScreen());
  EXPECT_EQ(w.Width(), 640);
  EXPECT_EQ(w.Height(), 480);
  EXPECT_GE(w.Left(), 0);
  EXPECT_GE(w.Top(), 0);
  EXPECT_LE(w.Left() + w.Width(), 1024);
  EXPECT_LE(w.Top() + w.Height(), 768);
}

// Full resolution comes back with a repaint of the whole window only when
// the board shows: not under the instructions, not under the level list,
// not while paused, and not at all while a move is still going on.
TEST_F(WindowEventsTest, EndOfFastRenderingRepaintsOnlyAnUncoveredRunningGame) {
  const struct {
    const char* what;
    void (*setUp)(winGame&);
    bool repaint;
    bool stops;
  } cases[] = {
      {"nothing in the way", [](winGame&) {}, true, true},
      {"instructions shown", [](winGame& w) { w.cInstructions->SetVisible(true); }, false, true},
      {"level list shown", [](winGame& w) { w.cLevelsContainer->SetVisible(true); }, false, true},
      {"paused", [](winGame& w) { w.pBoardPuzzle->GameTime = 600; }, false, true},
      {"drag running", [](winGame& w) { Hold(w.tmrMouseMove); }, false, false},
      {"wheel running", [](winGame& w) { Hold(w.tmrMouseWheel); }, false, false},
      {"keys running", [](winGame& w) { Hold(w.tmrKeyboardScroller); }, false, false},
      {"grow handle running", [](winGame& w) { Hold(w.tmrWindowResize); }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    winGame& w = StartAtRest();
    ASSERT_EQ(w.tmrGameClock->Mode(), 0);
    c.setUp(w);
    w.pBoardPuzzle->SetNoHighRes(true);
    hb.RunPending();
    const int frames = hb.FrameCount(w);
    w.tmrDisableFastRender->SetMode(1);
    hb.Advance(250);
    hb.RunPending();
    EXPECT_EQ(hb.FrameCount(w) > frames, c.repaint);
    EXPECT_EQ(w.pBoardPuzzle->NoHighRes(), !c.stops);
    Restart();
  }
}

TEST_F(WindowEventsTest, PressOnTheBareWindowTakesTheFocusFromTheLevelGrid) {
  winGame& w = StartAtRest();
  fw::headless::SendKey(w, "l");
  hb.Advance(1500);
  ASSERT_TRUE(w.cLevelSelector->Visible());
  w.cLevelSelector->SetFocus();
  ASSERT_EQ(w.Focus(), w.cLevelSelector);
  fw::headless::SendMouseDown(w, 2, 2);  // above and beside the level browser
  fw::headless::SendMouseUp(w, 2, 2);
  EXPECT_EQ(w.Focus(), nullptr);
}

// The faint beam between the piece and the board follows them wherever the
// layout puts them: after the start-up step and after a resize.
TEST_F(WindowEventsTest, BeamJoinsThePieceAndTheBoardWhereTheyAre) {
  winGame& w = StartAtRest();
  for (int size : {0, 1}) {
    SCOPED_TRACE(size);
    if (size == 1) {
      fw::headless::UserResize(w, 700, 520);
      hb.Advance(500);
    }
    const fw::PicturePtr beam = WinGameAccess::pBackGameHighlight(w);
    ASSERT_NE(beam, nullptr);
    const fw::Control& piece = *w.cCurrentPiece;
    const fw::Control& board = *w.cGameBoard;
    // In the gap between the two, above and below the beam's lower edge,
    // from the piece's lower left corner to the board's.
    const double x = board.Left() - 10;
    const double y = piece.Top() + piece.Height() + (x - piece.Left()) *
                                                        (board.Top() + board.Height() - piece.Top() - piece.Height()) /
                                                        (board.Left() - piece.Left());
    auto alpha = [&](double wx, double wy) {
      return beam->AlphaAt(int(wx) - w.cGameContainer->Left(), int(wy) - w.cGameContainer->Top());
    };
    EXPECT_EQ(alpha(x, y - 3), 255 - 0xD9);
    EXPECT_EQ(alpha(x, y + 3), 0);
  }
}

// The clear-cache question and the review prompt both let the player say no.
TEST_F(WindowEventsTest, StartupQuestionsShowACancelButton) {
  hb.SetModifiers({.Ctrl = true, .Alt = true});
  Start(false);
  hb.SetModifiers({});
  for (int run = 2; run <= 4; ++run) {
    Restart();
    Start();
  }
  ASSERT_EQ(hb.Dialogs.size(), 2u);
  for (const auto& d : hb.Dialogs) {
    SCOPED_TRACE(d.Message);
    EXPECT_FALSE(d.CancelCaption.empty());
  }
}

}  // namespace
