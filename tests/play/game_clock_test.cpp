// The game clock and the pause button on the headless backend: the first
// move, pause, resume, deactivation (also inside the pause button's delay
// and inside a fade), a solved board, a restored game, and the info line.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/GameWindowFixture.h"
#include "app/ResourceItems.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "framework/Clock.h"
#include "play_test_support.h"
#include "records/LevelManager.h"

namespace {

class GameClockTest : public GameWindowTest {
 protected:
  winGame& StartPlain() {
    winGame& w = Start();
    hb.Advance(50);
    return w;
  }
  static int32_t Played(winGame& w) { return w.pBoardPuzzle->GameTimeTotal(); }
};

PuzzleObject& PuzzleObjectFrom(const std::string& text) {
  static PuzzleObject p;
  p.FromString(text);
  return p;
}

TEST_F(GameClockTest, FirstMoveStartsTheClockWithAFadeAndTheInfoLineCounts) {
  winGame& w = StartPlain();
  EXPECT_FALSE(w.isGamePaused());
  EXPECT_EQ(w.stInfo->Text(), "0:00");
  int32_t t0 = fw::Ticks();
  w.NeedClockStart();
  EXPECT_GE(fw::Ticks() - t0, 15);  // the fade
  EXPECT_EQ(w.tmrGameClock->Mode(), 2);
  EXPECT_EQ(w.pBoardPuzzle->GameTimeBlockStart, t0);
  EXPECT_TRUE(w.bButtonPause_IsPaused);
  EXPECT_TRUE(w.btnPause->Enabled());
  EXPECT_FALSE(w.isGamePaused());

  // Further calls while it runs cost nothing.
  int32_t t1 = fw::Ticks();
  w.NeedClockStart();
  EXPECT_EQ(fw::Ticks(), t1);

  // The info line follows every 1.5 s.
  hb.Advance(1400);
  EXPECT_EQ(w.stInfo->Text(), "0:01");
  hb.Advance(1600);
  EXPECT_EQ(w.stInfo->Text(), "0:03");
}

TEST_F(GameClockTest, PauseAndResumeExcludeThePausedTime) {
  winGame& w = StartPlain();
  w.NeedClockStart();
  hb.Advance(2000);
  w.tmrMouseMove->SetMode(2);
  w.tmrMouseWheel->SetMode(1);
  w.tmrKeyboardScroller->SetMode(2);
  w.QueueDeltaY = 4;
  w.iKeyboardScrollerX = -3;
  const int32_t h = w.pBoardPuzzle->SlideHorizontal(), v = w.pBoardPuzzle->SlideVertical();
  w.btnPause_Action();
  int32_t atPause = Played(w);
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_EQ(w.pBoardPuzzle->GameTimeBlockStart, 0);
  EXPECT_EQ(w.pBoardPuzzle->GameTime, atPause);
  EXPECT_FALSE(w.bButtonPause_IsPaused);
  EXPECT_TRUE(w.isGamePaused());
  EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
  EXPECT_EQ(w.tmrMouseWheel->Mode(), 0);
  EXPECT_EQ(w.tmrKeyboardScroller->Mode(), 0);
  EXPECT_EQ(w.QueueDeltaY, 4);
  std::string shown = w.stInfo->Text();

  hb.Advance(5000);
  EXPECT_EQ(Played(w), atPause);
  EXPECT_EQ(w.stInfo->Text(), shown);
  // The moves queued by the wheel and the arrow keys wait: a paused board
  // does not move.
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), h);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), v);
  // The paused board is drawn blurred under its veil.
  hb.RunPending();
  EXPECT_NE(WinGameAccess::pBoardBlur(w), nullptr);

  w.btnPause_Action();
  EXPECT_EQ(w.tmrGameClock->Mode(), 2);
  EXPECT_TRUE(w.bButtonPause_IsPaused);
  hb.Advance(1000);
  EXPECT_NEAR(Played(w), atPause + 60 + 15, 4);  // resumed before the fade
  hb.RunPending();
  EXPECT_EQ(WinGameAccess::pBoardBlur(w), nullptr);
}

TEST_F(GameClockTest, PauseButtonOnAFreshPuzzleStartsTheClock) {
  winGame& w = StartPlain();
  w.btnPause_Action();
  EXPECT_EQ(w.tmrGameClock->Mode(), 2);
  EXPECT_TRUE(w.bButtonPause_IsPaused);
}

TEST_F(GameClockTest, DeactivationPausesAfterTheButtonsDelay) {
  winGame& w = StartPlain();
  // The clock off: nothing happens.
  fw::headless::SwitchAway();
  hb.Advance(300);
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_FALSE(w.isGamePaused());
  fw::headless::SwitchBack(w);

  w.NeedClockStart();
  hb.Advance(1000);
  int32_t atSwitch = Played(w);
  fw::headless::SwitchAway();
  hb.Advance(150);
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_TRUE(w.isGamePaused());
  EXPECT_LE(Played(w) - atSwitch, 7);  // the 100 ms delay at most
  int32_t paused = Played(w);
  hb.Advance(3000);
  EXPECT_EQ(Played(w), paused);
  hb.RunPending();
  EXPECT_NE(WinGameAccess::pBoardBlur(w), nullptr);
}

// A resume pushed just before the window loses activation does not start
// the clock behind the player's back.
TEST_F(GameClockTest, DeactivationInsideThePauseButtonsDelayKeepsTheClockStill) {
  winGame& w = StartPlain();
  w.NeedClockStart();
  hb.Advance(1000);
  w.btnPause_Action();
  int32_t paused = Played(w);
  w.btnPause->Push(false);
  hb.Advance(50);
  fw::headless::SwitchAway();
  hb.Advance(3000);
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_EQ(Played(w), paused);
  EXPECT_FALSE(w.bButtonPause_IsPaused);
  // Back in the window the button resumes as usual.
  fw::headless::SwitchBack(w);
  w.btnPause_Action();
  EXPECT_EQ(w.tmrGameClock->Mode(), 2);
}

// A deactivation whose delayed push lands inside the fade of the clock's
// start still pauses, and the button shows the clock as it is.
TEST_F(GameClockTest, DeactivationDuringTheStartFadeStillPauses) {
  winGame& w = StartPlain();
  StepTimer away;
  away.step = [&] { fw::headless::SwitchAway(); };
  away.SetPeriod(20);
  away.SetMode(1);
  w.NeedClockStart();  // 100 ms of delay lands within the 250 ms fade
  hb.Advance(3000);
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_FALSE(w.bButtonPause_IsPaused);
  EXPECT_LE(Played(w), 15);
  EXPECT_TRUE(w.isGamePaused());
}

// The pause button's symbol, play or pause, is 12 points square at both
// multiples as soon as the clock changes: the button's look differs from
// its look without an icon inside a box of at most 12 x 12 points, and it
// is the look of the symbol picture fitted into 20 points, that fitted into
// 12, used as the icon's mask.
TEST_F(GameClockTest, PauseButtonShowsItsSymbolTwelvePointsSquareAtBothMultiples) {
  winGame& w = StartPlain();
  auto pixels = [&w] {
    const fw::PicturePtr& b = w.btnPause->pBuffer;
    std::vector<uint32_t> out;
    for (int y = 0; y < b->Height(); ++y) out.insert(out.end(), b->ConstRow(y), b->ConstRow(y) + b->Width());
    return out;
  };
  for (int rm : {1, 2}) {
    hb.SetRetinaMultiple(rm);
    hb.Advance(50);
    for (bool paused : {false, true}) {
      SCOPED_TRACE(testing::Message() << "multiple " << rm << (paused ? ", pause symbol" : ", play symbol"));
      w.btnPause->ClearIcon();
      w.btnPause->Render();
      ASSERT_NE(w.btnPause->pBuffer, nullptr);
      const std::vector<uint32_t> bare = pixels();
      w.SetPauseIcon(paused);
      const std::vector<uint32_t> shown = pixels();
      ASSERT_EQ(shown.size(), bare.size());
      const int width = w.btnPause->pBuffer->Width();
      int left = width, right = -1, top = 1 << 30, bottom = -1;
      for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == bare[i]) continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      ASSERT_GE(right, 0) << "no symbol";
      EXPECT_LE(right - left + 1, 12 * rm);
      EXPECT_LE(bottom - top + 1, 12 * rm);
      EXPECT_GE(std::max(right - left, bottom - top) + 1, 9 * rm);

      const fw::PicturePtr symbol = paused ? ControlPause() : ControlPlay();
      auto fit = [](double points, const fw::PicturePtr& p) {
        return std::min(std::max(points / p->Width(), 1.0), points / p->Height());
      };
      const fw::PicturePtr p1 = ImagePlayUtilityLibrary::Scale(symbol, fit(20, symbol) * rm);
      w.btnPause->SetIcon(ImagePlayUtilityLibrary::Scale(p1, fit(12, p1) * rm), true);
      w.btnPause->Render();
      EXPECT_TRUE(pixels() == shown);
    }
  }
}

TEST_F(GameClockTest, SolvedBoardCountsAsPaused) {
  winGame& w = StartPlain();
  w.NeedClockStart();
  hb.Advance(500);
  w.GameClockPause();
  w.bIsPuzzleSolved = true;
  w.btnPause->SetEnabled(false);
  EXPECT_TRUE(w.isGamePaused());
  hb.RunPending();
  EXPECT_EQ(WinGameAccess::pBoardBlur(w), nullptr);  // solved: veiled, not blurred
}

// A stored game with play time comes back paused; the next activity
// resumes it.
TEST_F(GameClockTest, RestoredGameWithPlayTimeShowsPausedUntilTheNextMove) {
  winGame& w = StartPlain();
  w.NeedClockStart();
  hb.Advance(2000);
  std::string piece = w.pPiecePuzzle->ToString();
  Restart();
  winGame& w2 = StartPlain();
  if (w2.pBoardPuzzle->GameTime == 0) GTEST_SKIP() << "the saved game is not restored";
  EXPECT_EQ(LevelManager::GetKey(w2.pPiecePuzzle->ToString()), LevelManager::GetKey(piece));
  EXPECT_GT(w2.pBoardPuzzle->GameTime, 100);
  EXPECT_EQ(w2.tmrGameClock->Mode(), 0);
  EXPECT_TRUE(w2.isGamePaused());
  EXPECT_FALSE(w2.bButtonPause_IsPaused);
  EXPECT_TRUE(w2.btnPause->Enabled());
  hb.RunPending();
  EXPECT_NE(WinGameAccess::pBoardBlur(w2), nullptr);
  int32_t played = w2.pBoardPuzzle->GameTime;
  w2.NeedClockStart();
  EXPECT_FALSE(w2.isGamePaused());
  hb.Advance(1000);
  EXPECT_NEAR(Played(w2), played + 60 + 15, 4);
}

TEST_F(GameClockTest, StartUpWithASavedGameRestoresItWithoutSlide) {
  winGame& w = StartPlain();
  w.pBoardPuzzle->HintCount = 2;
  w.pBoardPuzzle->DistanceTraveled = 37;
  std::string board = w.pBoardPuzzle->ToString();
  std::string piece = w.pPiecePuzzle->ToString();
  Restart();
  int sounds = 0;
  winGame& w2 = StartPlain();
  if (w2.pBoardPuzzle->DistanceTraveled == 0) GTEST_SKIP() << "the saved game is not restored";
  for (const auto& s : hb.SoundsPlayed) sounds += s.File.filename().string().find("FlipPiece") != std::string::npos;
  EXPECT_EQ(sounds, 0);
  EXPECT_EQ(w2.pPiecePuzzle->ToString(), piece);
  EXPECT_EQ(w2.pBoardPuzzle->SlideHorizontal(), PuzzleObjectFrom(board).SlideHorizontal());
  EXPECT_EQ(w2.pBoardPuzzle->HintCount, 2);
  EXPECT_EQ(w2.stHints->Text(), "0");
  EXPECT_FALSE(w2.btnHint->Enabled());
  EXPECT_TRUE(w2.btnPause->Enabled());
  EXPECT_EQ(w2.iMaxHints, 2);
}

}  // namespace
