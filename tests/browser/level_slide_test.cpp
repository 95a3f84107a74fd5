// The level browser's slide in and out on the 10 ms timer, the backdrop
// behind it, the animation tail, opening a level and the held new puzzle.
#include <gtest/gtest.h>

#include <algorithm>

#include "browser/LevelBrowserFixture.h"
#include "browser/LevelBrowserMath.h"
#include "framework/Clock.h"

namespace {

using LevelBrowser::SlideStep;

TEST(LevelSlideMath, PositionsAlongTheSlideBothWays) {
  // The window 587 wide: browser from 606 to 5, game area from 19 to -568.
  struct Case {
    bool opening;
    int32_t remaining;
    int32_t levels, game;
    bool ended;
  };
  for (const Case& c : {Case{true, 20, 606, 19, false}, Case{true, 15, 456, -128, false},
                        Case{true, 10, 306, -275, false}, Case{true, 1, 35, -539, false}, Case{true, 0, 5, -568, true},
                        Case{true, -7, 5, -568, true},  // a late last step lands on the end
                        Case{false, 20, 5, -568, false}, Case{false, 10, 306, -275, false},
                        Case{false, 5, 456, -128, false}, Case{false, 0, 606, 19, true},
                        Case{false, -30, 606, 19, true}, Case{false, 45, 5, -568, false}}) {
    SCOPED_TRACE(std::to_string(c.opening) + " " + std::to_string(c.remaining));
    const LevelBrowser::SlideFrame f = SlideStep(c.opening, c.remaining, 20, 606, 5, 19, -568);
    EXPECT_EQ(f.levelsLeft, c.levels);
    EXPECT_EQ(f.gameLeft, c.game);
    EXPECT_EQ(f.ended, c.ended);
  }
  EXPECT_EQ(LevelBrowser::OpenBrowserLeft(587, 577), 5);
  EXPECT_EQ(LevelBrowser::OpenGameLeft(549), -568);
  EXPECT_TRUE(SlideStep(true, 5, 0, 606, 5, 19, -568).ended);  // nothing to run
}

struct Step {
  int32_t levels, game;
  bool levelsShown, gameShown;
  int32_t tick;  // the clock at this step
};

std::vector<Step> RunSlide(fw::headless::HeadlessBackend& hb, winGame& w, int maxSteps = 60) {
  std::vector<Step> steps;
  for (int i = 0; i < maxSteps && w.tmrAnimLevels->Mode() != 0; ++i) {
    hb.Advance(10);
    steps.push_back({w.cLevelsContainer->Left(), w.cGameContainer->Left(), w.cLevelsContainer->Visible(),
                     w.cGameContainer->Visible(), fw::Ticks()});
  }
  return steps;
}

TEST_F(LevelBrowserTest, SlideInAndOutStepByStepOnTheTimer) {
  UseLevels(10);
  winGame& w = Start();
  ASSERT_EQ(w.Width(), 587);
  ASSERT_EQ(w.cLevelsContainer->Width(), 577);
  ASSERT_EQ(w.cGameContainer->Width(), 549);
  w.btnLevelList_Action();
  // The grid is filled before anything moves.
  EXPECT_EQ(w.cLevelSelector->ItemCount(), 10);
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  EXPECT_EQ(w.cGameContainer->Left(), 19);
  EXPECT_EQ(w.tmrAnimLevels->Mode(), 2);
  EXPECT_EQ(w.tmrAnimLevels->Period(), 10);
  EXPECT_EQ(w.cLevelsContainer->Height(), 471 - 15);
  EXPECT_TRUE(w.bAnimating);

  // The slide lasts 20 ticks each way: it ends at the first step 20 or
  // more ticks after its start, and not at an earlier one.
  const int32_t start = fw::Ticks();
  std::vector<Step> in = RunSlide(hb, w);
  const int32_t took = fw::Ticks() - start;
  ASSERT_GE(in.size(), 20u);
  EXPECT_GE(took, 20);
  EXPECT_LE(took, 21);
  EXPECT_LT(in[in.size() - 2].tick, start + 20);
  for (size_t i = 0; i + 1 < in.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(in[i].levelsShown && in[i].gameShown);
    EXPECT_LE(in[i].levels, 606);
    EXPECT_GT(in[i].levels, 5);
    EXPECT_GE(in[i + 1].game, -568);
    if (i > 0) {
      EXPECT_LE(in[i].levels, in[i - 1].levels);
      EXPECT_LE(in[i].game, in[i - 1].game);
      // Both move by the same share of their way.
      EXPECT_NEAR((606.0 - in[i].levels) / 601.0, (19.0 - in[i].game) / 587.0, 0.01);
    }
  }
  const Step& open = in.back();
  EXPECT_EQ(open.levels, 5);
  EXPECT_EQ(open.game, -568);
  EXPECT_TRUE(open.levelsShown);
  EXPECT_FALSE(open.gameShown);
  EXPECT_TRUE(w.cLevelSelector->IsFocused());
  // The 100 ms tail: input still held, then thumbnails start.
  EXPECT_TRUE(w.bAnimating);
  EXPECT_EQ(w.tmrAnimDone->Mode(), 1);
  hb.Advance(101);
  EXPECT_FALSE(w.bAnimating);
  EXPECT_NE(w.tmrUpdateLevelPreview->Mode(), 0);

  const int32_t closeStart = fw::Ticks();
  w.btnLevelList_Action();
  EXPECT_EQ(w.cLevelsContainer->Height(), 471 - 15);
  std::vector<Step> out = RunSlide(hb, w);
  ASSERT_GE(out.size(), 20u);
  EXPECT_LT(out[out.size() - 2].tick, closeStart + 20);
  EXPECT_GE(out.back().tick, closeStart + 20);
  for (size_t i = 1; i + 1 < out.size(); ++i) {
    EXPECT_GE(out[i].levels, out[i - 1].levels);
    EXPECT_GE(out[i].game, out[i - 1].game);
    EXPECT_TRUE(out[i].levelsShown && out[i].gameShown);
  }
  EXPECT_EQ(out.back().levels, 606);
  EXPECT_EQ(out.back().game, 19);
  EXPECT_FALSE(out.back().levelsShown);
  EXPECT_TRUE(out.back().gameShown);
  hb.Advance(101);
  EXPECT_FALSE(w.bAnimating);
  EXPECT_NE(w.tmrDisableFastRender->Mode(), 0);
  // The passes see the browser hidden and stop.
  hb.Advance(20);
  EXPECT_EQ(w.tmrUpdateLevelPreview->Mode(), 0);
}

TEST_F(LevelBrowserTest, SecondRequestDuringASlideIsDroppedAndNeverLeavesThePanelsHalfWay) {
  UseLevels(4);
  winGame& w = Start();
  w.btnLevelList_Action();
  hb.Advance(100);
  const int32_t end = w.tmrAnimLevels->AnimEndTick;
  w.btnLevelList_Action();  // the button again: ignored
  w.ToggleLevelList();
  // Something else clears the guard half-way (a resize settling, say):
  // the slide still runs to its end in the same direction.
  w.bAnimating = false;
  w.ToggleLevelList();
  EXPECT_TRUE(w.tmrAnimLevels->AnimOut);
  EXPECT_EQ(w.tmrAnimLevels->AnimEndTick, end);
  RunSlide(hb, w);
  EXPECT_EQ(w.cLevelsContainer->Left(), 5);
  EXPECT_EQ(w.cGameContainer->Left(), -568);
  EXPECT_TRUE(w.cLevelsContainer->Visible());
  EXPECT_FALSE(w.cGameContainer->Visible());
}

TEST_F(LevelBrowserTest, AResizeDuringTheSlideDoesNotLetASecondSlideIn) {
  UseLevels(4);
  winGame& w = Start();
  w.btnLevelList_Action();
  hb.Advance(50);
  fw::headless::UserResize(w, 600, 480);
  hb.Advance(150);  // the resize's settle step has run, the slide has not ended
  ASSERT_NE(w.tmrAnimLevels->Mode(), 0);
  w.ToggleLevelList();
  EXPECT_TRUE(w.tmrAnimLevels->AnimOut);
  RunSlide(hb, w);
  EXPECT_TRUE(w.cLevelsContainer->Visible());
  EXPECT_FALSE(w.cGameContainer->Visible());
}

// The window's backdrop stays painted where the game area was, during the
// slide, after it, and after the window has been made narrower meanwhile.
TEST_F(LevelBrowserTest, BackdropStaysPaintedBehindTheBrowser) {
  UseLevels(4);
  winGame& w = Start();
  hb.Advance(50);
  fw::PicturePtr before = hb.LastFrame(w);
  ASSERT_NE(before, nullptr);
  // Bottom-left corner below the panel: the gradient's lighter end.
  auto corner = [&](const fw::PicturePtr& f) { return fw::RGBSurface(*f).Pixel(1, f->Height() - 2) & 0xFFFFFF; };
  const uint32_t backdrop = corner(before);
  ASSERT_NE(backdrop, 0u);

  hb.KeepFrames = true;
  w.btnLevelList_Action();
  RunSlide(hb, w);
  hb.Advance(150);
  for (const fw::PicturePtr& f : hb.AllFrames(w)) EXPECT_EQ(corner(f), backdrop);
  hb.KeepFrames = false;

  fw::headless::UserResize(w, 587 - 40, 471);
  hb.Advance(200);
  const fw::PicturePtr narrow = hb.LastFrame(w);
  ASSERT_EQ(narrow->Width(), 547);
  EXPECT_EQ(corner(narrow), backdrop);
  // The slide back starts from the open layout and ends in the closed one.
  w.btnLevelList_Action();
  RunSlide(hb, w);
  EXPECT_EQ(w.cGameContainer->Left(), 19);
  EXPECT_EQ(w.cLevelsContainer->Left(), 547 + 19);
  hb.Advance(150);
  EXPECT_EQ(corner(hb.LastFrame(w)), backdrop);
}

TEST_F(LevelBrowserTest, EndOfASlideAfterASolveSelectsTheNextLevel) {
  UseLevels(6);
  Preferences::GameMode = "level";
  winGame& w = Start();
  Solve(w, 0, 20);
  Solve(w, 1, 20);
  WinGameAccess::LoadLevels_Updater(w);
  w.cLevelSelector->SetSelectedItem(1);
  w.ShowLevelList();
  WinGameAccess::bLevelListSelectNextWhenAnimationDone(w) = true;
  RunSlide(hb, w);
  EXPECT_EQ(w.cLevelSelector->SelectedItem(), 2);
  EXPECT_TRUE(w.cLevelSelector->IsFocused());
  EXPECT_FALSE(WinGameAccess::bLevelListSelectNextWhenAnimationDone(w));
  // Opened with the button: the selection stays.
  hb.Advance(150);
  w.btnLevelList_Action();
  RunSlide(hb, w);
  hb.Advance(150);
  w.btnLevelList_Action();
  RunSlide(hb, w);
  EXPECT_EQ(w.cLevelSelector->SelectedItem(), 2);
}

// A new puzzle held while the browser slides out starts 100 ms after the
// slide; the settle step is not armed then, so it cannot clear the guard in
// the middle of the new puzzle's own slide-in.
TEST_F(LevelBrowserTest, HeldNewPuzzleStartsAfterTheSlideWithoutTheSettleStep) {
  UseLevels(4);
  winGame& w = Start();
  w.btnLevelList_Action();
  RunSlide(hb, w);
  hb.Advance(150);
  w.ToggleLevelList();
  w.bNewPuzzleWhenScoreAnimDone = true;  // as NewPuzzle holds one
  RunSlide(hb, w);
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  EXPECT_FALSE(w.bNewPuzzleWhenScoreAnimDone);
  EXPECT_EQ(w.tmrNewPuzzle->Mode(), 1);
  EXPECT_EQ(w.tmrNewPuzzle->Period(), 100);
  EXPECT_EQ(w.tmrAnimDone->Mode(), 0);
  EXPECT_TRUE(w.bAnimating);
}

TEST_F(LevelBrowserTest, NewPuzzleAskedWhileTheBrowserSlidesInClosesItAgain) {
  UseLevels(4);
  winGame& w = Start();
  w.btnLevelList_Action();
  hb.Advance(100);
  w.bNewPuzzleWhenScoreAnimDone = true;  // NewPuzzle during the slide-in
  // It runs to the open end, turns there and slides out.
  std::vector<Step> steps = RunSlide(hb, w, 100);
  ASSERT_GT(steps.size(), 40u);
  EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const Step& s) { return s.levels == 5; }));
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  EXPECT_TRUE(w.cGameContainer->Visible());
  EXPECT_EQ(w.cGameContainer->Left(), 19);
  EXPECT_EQ(w.tmrNewPuzzle->Mode(), 1);
}

TEST_F(LevelBrowserTest, NewPuzzleAskedDuringTheTailClosesTheBrowserWhenItEnds) {
  UseLevels(4);
  winGame& w = Start();
  w.btnLevelList_Action();
  RunSlide(hb, w);
  ASSERT_TRUE(w.bAnimating);
  // The request's own toggle was dropped by the tail.
  w.bNewPuzzleWhenScoreAnimDone = true;
  w.ToggleLevelList();
  EXPECT_EQ(w.tmrAnimLevels->Mode(), 0);
  hb.Advance(120);
  EXPECT_NE(w.tmrAnimLevels->Mode(), 0);
  EXPECT_FALSE(w.tmrAnimLevels->AnimOut);
  RunSlide(hb, w);
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  EXPECT_EQ(w.tmrNewPuzzle->Mode(), 1);
}

TEST_F(LevelBrowserTest, LevelButtonShowsItsIconAtEitherRetinaMultiple) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    hb.SetRetinaMultiple(rm);
    winGame& w = Start();
    hb.Advance(50);
    const fw::PicturePtr f = hb.LastFrame(w);
    ASSERT_NE(f, nullptr);
    const fw::Rect b = w.btnLevelList->Bounds();
    // The 16-point icon in the middle of the 30-point button: light pixels
    // in the centre square, none in the button's corners' band.
    fw::RGBSurface s(*f);
    int light = 0;
    for (int y = (b.Top + 7) * rm; y < (b.Top + 23) * rm; ++y)
      for (int x = (b.Left + 7) * rm; x < (b.Left + 23) * rm; ++x) {
        const uint32_t p = s.Pixel(x, y);
        if (((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) > 0xA0 && (p & 0xFF) > 0xA0) ++light;
      }
    EXPECT_GT(light, 10 * rm * rm);
    Restart();
  }
}

TEST_F(LevelBrowserTest, KeysWhileTheListIsShownOnlyEscAndLAct) {
  UseLevels(6);
  winGame& w = Start();
  const std::string piece = w.pPiecePuzzle->ToString();
  w.cInstructions->SetVisible(false);  // the overlay of the first start takes any key
  fw::headless::SendKey(w, "L");
  hb.Advance(100);  // the button's delayed push
  ASSERT_NE(w.tmrAnimLevels->Mode(), 0);
  // During the slide every key is swallowed, "l" too.
  EXPECT_TRUE(fw::headless::SendKey(w, "l"));
  hb.Advance(150);
  EXPECT_TRUE(w.tmrAnimLevels->AnimOut);
  SettleSlide();
  ASSERT_TRUE(w.cLevelsContainer->Visible());

  // Game keys are handled and do nothing while the list is shown.
  w.cLevelSelector->SetSelectedItem(-1);  // nothing for Return to open
  for (const char* key : {"n", "r", "p", "h", "c", " ", "\r", "\x03", "d", "e", "b", "u", "g"}) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    EXPECT_TRUE(fw::headless::SendKey(w, key));
    hb.Advance(150);
    EXPECT_TRUE(w.cLevelsContainer->Visible());
    EXPECT_EQ(w.tmrAnimLevels->Mode(), 0);
    EXPECT_FALSE(w.bNewPuzzleWhenScoreAnimDone);
  }
  EXPECT_EQ(w.pPiecePuzzle->ToString(), piece);
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_FALSE(w.cDebug->Visible());
  // Arrows move the grid's selection, not the board.
  fw::headless::SendKey(w, "\x1F");
  fw::headless::SendKey(w, "\x1D");
  hb.Advance(100);
  EXPECT_EQ(w.cLevelSelector->SelectedItem(), 0);  // only the first level is open
  EXPECT_EQ(w.tmrKeyboardScroller->Mode(), 0);
  EXPECT_EQ(w.iKeyboardScrollerX, 0);

  // Esc closes it.
  EXPECT_TRUE(fw::headless::SendKey(w, "\x1B"));
  EXPECT_FALSE(w.tmrAnimLevels->AnimOut);
  SettleSlide();
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  EXPECT_TRUE(w.cGameContainer->Visible());
  // And "l" both ways.
  fw::headless::SendKey(w, "l");
  hb.Advance(100);
  SettleSlide();
  EXPECT_TRUE(w.cLevelsContainer->Visible());
  fw::headless::SendKey(w, "l");
  hb.Advance(100);
  SettleSlide();
  EXPECT_FALSE(w.cLevelsContainer->Visible());
}

TEST_F(LevelBrowserTest, OpeningTheBrowserPausesTheClockAndClosingDoesNotRestartIt) {
  UseLevels(3);
  winGame& w = Start();
  w.NeedClockStart();
  hb.Advance(500);
  ASSERT_NE(w.tmrGameClock->Mode(), 0);
  ASSERT_TRUE(w.bButtonPause_IsPaused);
  w.btnLevelList_Action();
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_TRUE(w.isGamePaused());
  EXPECT_FALSE(w.bButtonPause_IsPaused);  // the play symbol of a paused clock
  SettleSlide();
  w.btnLevelList_Action();
  SettleSlide();
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
}

// A clock the solve has stopped is not paused again by the browser: the
// solved board's disabled pause button keeps the symbol it had.
TEST_F(LevelBrowserTest, OpeningTheBrowserOverASolvedBoardLeavesThePauseButtonAsItIs) {
  UseLevels(3);
  winGame& w = Start();
  Preferences::GameMode = "shuffle";  // the browser stays closed after the solve
  CloseLaunchInstructions(w);
  w.NeedClockStart();
  hb.Advance(500);
  w.pBoardPuzzle->SetSlideHorizontal(w.pPiecePuzzle->SlideHorizontal());
  w.pBoardPuzzle->SetSlideVertical(w.pPiecePuzzle->SlideVertical());
  w.pBoardPuzzle->SetHueShift(w.pPiecePuzzle->HueShift());
  w.CheckForSolvedNow();
  ASSERT_TRUE(w.IsPuzzleSolved());
  for (int i = 0; i < 1000 && WinGameAccess::DoingAnimation(w); ++i) hb.Advance(10);
  ASSERT_FALSE(WinGameAccess::DoingAnimation(w));
  ASSERT_FALSE(w.cLevelsContainer->Visible());
  ASSERT_EQ(w.tmrGameClock->Mode(), 0);
  ASSERT_FALSE(w.btnPause->Enabled());
  ASSERT_TRUE(w.bButtonPause_IsPaused);
  const int32_t played = w.pBoardPuzzle->GameTimeTotal();

  w.btnLevelList_Action();
  ASSERT_NE(w.tmrAnimLevels->Mode(), 0);
  EXPECT_TRUE(w.bButtonPause_IsPaused);
  SettleSlide();
  w.btnLevelList_Action();
  SettleSlide();
  EXPECT_TRUE(w.bButtonPause_IsPaused);
  EXPECT_FALSE(w.btnPause->Enabled());
  EXPECT_EQ(w.pBoardPuzzle->GameTimeTotal(), played);
}

// Opening a level: a double click (or Return) on an enabled entry slides
// the browser out and, 100 ms after the slide, the level's new puzzle
// slides in. A disabled entry opens nothing.
TEST_F(LevelBrowserTest, DoubleClickOrReturnOnAnEnabledLevelPlaysIt) {
  UseLevels(8);
  Preferences::GameMode = "level";
  winGame& w = Start();
  Preferences::GameMode = "level";
  Solve(w, 0, 20);
  Solve(w, 1, 20);
  w.btnLevelList_Action();
  SettleSlide();
  hb.Advance(300);  // the first screen's thumbnails
  const ImageGrid& g = *w.cLevelSelector;
  auto cellCentre = [&](int i) {
    const ImageGridItem& it = g.Item[i];
    return std::pair<int, int>{g.Left() + it.x + it.w / 2, g.Top() + it.y + it.h / 2};
  };

  // Level 4 is still closed: nothing happens.
  auto [x4, y4] = cellCentre(4);
  fw::headless::SendDoubleClick(w, x4, y4);
  hb.Advance(50);
  EXPECT_EQ(w.tmrAnimLevels->Mode(), 0);
  EXPECT_TRUE(w.cLevelsContainer->Visible());

  auto [x, y] = cellCentre(2);
  fw::headless::SendDoubleClick(w, x, y);
  EXPECT_EQ(g.SelectedItem(), 2);
  EXPECT_NE(w.tmrAnimLevels->Mode(), 0);
  EXPECT_FALSE(w.tmrAnimLevels->AnimOut);
  EXPECT_TRUE(w.bNewPuzzleWhenScoreAnimDone);
  const std::string before = w.pPiecePuzzle->ToString();
  hb.Advance(20 * 1000 / 60 + 20);
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  EXPECT_EQ(w.pPiecePuzzle->ToString(), before);  // not yet: 100 ms after the slide
  hb.Advance(400);
  EXPECT_EQ(LevelManager::GetKey(w.pPiecePuzzle->ToString()), Key(2));
  EXPECT_EQ(LevelManager::GetKey(w.pBoardPuzzle->ToString()), Key(2));
  EXPECT_EQ(Preferences::LastLevelKey, Key(2));
  EXPECT_FALSE(w.bAnimating);
  // The board on screen shows the new puzzle.
  hb.Advance(300);
  const fw::PicturePtr frame = hb.LastFrame(w);
  const fw::PicturePtr pic = w.pBoardPuzzle->Image();
  const int bx = w.cGameBoard->Left() + w.cGameBoard->Width() / 2;
  const int by = w.cGameBoard->Top() + w.cGameBoard->Height() / 2;
  // Near, not equal: the board may show a picture of a lower resolution
  // while the dynamic resolution (timed on the real clock) is under load.
  const uint32_t shown = fw::RGBSurface(*frame).Pixel(bx, by);
  const uint32_t want = fw::RGBSurface(*pic).Pixel(pic->Width() / 2, pic->Height() / 2);
  for (int shift : {0, 8, 16})
    EXPECT_NEAR(int((shown >> shift) & 0xFF), int((want >> shift) & 0xFF), 12) << shift;

  // Return on the focused grid does the same.
  w.cInstructions->SetVisible(false);  // the overlay of the first start takes any key
  fw::headless::SendKey(w, "l");
  hb.Advance(100);
  SettleSlide();
  ASSERT_TRUE(w.cLevelSelector->IsFocused());
  w.cLevelSelector->SetSelectedItem(1);
  fw::headless::SendKey(w, "\r");
  hb.Advance(1000);
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  EXPECT_EQ(LevelManager::GetKey(w.pPiecePuzzle->ToString()), Key(1));

  // Opened again with the key, the browser keeps the level just played
  // selected: only the end of a solve moves on to the next one.
  ASSERT_TRUE(g.Item[2].enable);
  fw::headless::SendKey(w, "l");
  hb.Advance(100);
  SettleSlide();
  ASSERT_TRUE(w.cLevelsContainer->Visible());
  EXPECT_EQ(g.SelectedItem(), 1);
}

// The settle steps that a slide leaves behind wait for a new puzzle's
// slide-in that starts meanwhile: no full-resolution repaint in the middle
// of its frames (which would flash the finished board over them).
TEST_F(LevelBrowserTest, SettleStepsAfterASlideWaitForAnotherRunningAnimation) {
  UseLevels(4);
  winGame& w = Start();
  w.cInstructions->SetVisible(false);
  w.btnLevelList_Action();
  SettleSlide();
  w.btnLevelList_Action();
  SettleSlide();  // closed; the settle step armed the return to full resolution
  ASSERT_NE(w.tmrDisableFastRender->Mode(), 0);
  bool settledInLoop = false;
  fw::Timer watch;
  watch.Action = [&] {
    if (w.AnimationLoopsRunning() > 0 && w.tmrDisableFastRender->Mode() == 0) settledInLoop = true;
  };
  watch.SetPeriod(5);
  watch.SetMode(2);
  hb.SetModifiers(fw::Modifiers{.Shift = true});  // the slow slide-in: a second long
  w.NewPuzzle(false, "");
  hb.SetModifiers({});
  watch.SetMode(0);
  EXPECT_FALSE(settledInLoop);
  // Afterwards it does its work.
  hb.Advance(600);
  EXPECT_EQ(w.tmrDisableFastRender->Mode(), 0);
}

}  // namespace

// A resize during the level list's slide, or while the list is shown, ends
// where a slide at the new size would: the list centred with nothing of the
// game area beside or above it, and the game area, once the list has slid
// out again, laid out as at that size. Each way is checked against a list
// opened and closed at the new size in the same game.
class LevelSlideResizeTest : public LevelBrowserTest {
 protected:
  struct Look {
    int32_t levels = 0, game = 0, piece = 0, board = 0, pane = 0;
    fw::PicturePtr frame;
  };

  Look Take(winGame& w) {
    hb.Advance(400);
    return {w.cLevelsContainer->Left(), w.cGameContainer->Left(), w.cCurrentPiece->Left(), w.cGameBoard->Left(),
            w.cGameLevelPane->Left(), hb.LastFrame(w)};
  }

  // The pixels that differ outside `skip` (window points, scale 1).
  static int Differing(const fw::PicturePtr& a, const fw::PicturePtr& b, const fw::Rect& skip) {
    if (!a || !b || a->Width() != b->Width() || a->Height() != b->Height()) return -1;
    fw::RGBSurface sa(*a), sb(*b);
    int n = 0;
    for (int y = 0; y < a->Height(); ++y)
      for (int x = 0; x < a->Width(); ++x)
        if (!skip.Contains(x, y) && (sa.Pixel(x, y) & 0xFFFFFF) != (sb.Pixel(x, y) & 0xFFFFFF)) ++n;
    return n;
  }

  static void ExpectSameLook(const Look& got, const Look& want, const fw::Rect& skip) {
    EXPECT_EQ(got.levels, want.levels);
    EXPECT_EQ(got.game, want.game);
    EXPECT_EQ(got.piece, want.piece);
    EXPECT_EQ(got.board, want.board);
    EXPECT_EQ(got.pane, want.pane);
    EXPECT_EQ(Differing(got.frame, want.frame, skip), 0);
  }
};

TEST_F(LevelSlideResizeTest, AResizedSlideEndsWhereASlideAtTheNewSizeWould) {
  UseLevels(10);
  winGame& w = Start();
  CloseLaunchInstructions(w);
  hb.Advance(1000);
  const fw::Rect home = w.Bounds();
  struct Size {
    const char* name;
    int width, height;  // 0: full screen (F11)
  };
  auto resize = [&](const Size& s) {
    if (s.width > 0) {
      fw::headless::UserResize(w, s.width, s.height);
    } else {
      ASSERT_TRUE(fw::headless::ChooseMenuItem("FileFullscreen"));
      hb.RunPending();
      ASSERT_TRUE(w.IsNativeFullScreen());
    }
  };
  auto goHome = [&](const Size& s) {
    if (s.width == 0) {
      hb.Advance(400);
      ASSERT_TRUE(fw::headless::ChooseMenuItem("FileFullscreen"));
      hb.RunPending();
    }
    fw::headless::UserResize(w, home.Width, home.Height);
    hb.Advance(400);
    ASSERT_EQ(w.Bounds().Width, home.Width);
  };
  auto toggle = [&] {
    ASSERT_EQ(w.tmrAnimLevels->Mode(), 0);
    w.btnLevelList_Action();
    ASSERT_NE(w.tmrAnimLevels->Mode(), 0);
  };
  for (const Size& size : {Size{"wider", 1200, 860}, Size{"narrower", 450, 400}, Size{"full screen", 0, 0}}) {
    SCOPED_TRACE(size.name);
    // The list opened and closed at the new size.
    resize(size);
    hb.Advance(400);
    toggle();
    SettleSlide();
    const Look open = Take(w);
    const fw::Rect grid = w.cLevelListContainer->Bounds();
    toggle();
    SettleSlide();
    const Look closed = Take(w);
    ASSERT_EQ(closed.game, LevelBrowser::kClosedGameLeft);
    goHome(size);

    {
      SCOPED_TRACE("resized while the list slides in");
      toggle();
      hb.Advance(100);
      ASSERT_NE(w.tmrAnimLevels->Mode(), 0);
      resize(size);
      SettleSlide();
      ExpectSameLook(Take(w), open, grid);
      toggle();
      SettleSlide();
      ExpectSameLook(Take(w), closed, fw::Rect{});
      goHome(size);
    }
    {
      SCOPED_TRACE("resized while the list is shown");
      toggle();
      SettleSlide();
      resize(size);
      ExpectSameLook(Take(w), open, grid);
      toggle();
      SettleSlide();
      ExpectSameLook(Take(w), closed, fw::Rect{});
      goHome(size);
    }
    {
      SCOPED_TRACE("resized while the list slides out");
      toggle();
      SettleSlide();
      toggle();
      hb.Advance(100);
      ASSERT_NE(w.tmrAnimLevels->Mode(), 0);
      resize(size);
      SettleSlide();
      ExpectSameLook(Take(w), closed, fw::Rect{});
      goHome(size);
    }
  }
}
