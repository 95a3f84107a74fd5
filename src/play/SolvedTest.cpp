// The solved test and what a solve triggers. Every move arms the test; when
// it fires it compares the board with the piece, and a match runs the solve:
// the clock stops, the board snaps onto the target, the win sound plays, the
// board fades to its solved look, and the game is scored, rated and recorded.
#include "app/App.h"
#include "app/GameWindow.h"
#include "app/ResourceItems.h"
#include "browser/GameSounds.h"
#include "framework/Core.h"
#include "play/SlideMath.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"

bool winGame::IsPuzzleSolved() {
  return bIsPuzzleSolved;
}

// An arming while a test is pending keeps the pending deadline: the drag
// poll re-arms every 200 ms while the pointer rests, and that must not put
// the test off for as long as the button is held.
void winGame::CheckForSolved() {
  ++solvedTestArmings_;
  if (tmrCheckForSolved->Mode() == fw::Timer::kModeOff) tmrCheckForSolved->SetMode(fw::Timer::kModeSingle);
}

void winGame::tmrCheckForSolved_Action() {
  CheckForSolvedNow();
}

void winGame::CheckForSolvedNow() {
  if (!pBoardPuzzle || !pPiecePuzzle) return;
  // A game is solved once, until the next puzzle clears the flag: a test
  // armed while the solve runs (or after it) neither scores nor advances
  // again.
  if (bIsPuzzleSolved) return;
  bIsPuzzleSolved = slide_math::DisplayedSlidesMatch(
      pBoardPuzzle->SlideHorizontalDisplayed(), pBoardPuzzle->SlideVerticalDisplayed(), pBoardPuzzle->HueShift(),
      pPiecePuzzle->SlideHorizontalDisplayed(), pPiecePuzzle->SlideVerticalDisplayed(), pPiecePuzzle->HueShift());
  if (!bIsPuzzleSolved) return;
  RunSolve();
}

void winGame::RunSolve() {
  ++solvesRun_;
  CrossFadeSetup();

  if (fw::TextEquals(Preferences::GameMode, "level")) {
    LastLevelWonKey = LevelManager::GetKey(pPiecePuzzle->ToString());
    Preferences::LastLevelKey = LevelManager::GetKey(LevelManager::PullNewLevel(LastLevelWonKey, true));
  }

  tmrGameClock->SetMode(fw::Timer::kModeOff);
  pBoardPuzzle->GameTimeAddBlock();

  tmrMouseMove->SetMode(fw::Timer::kModeOff);
  tmrMouseWheel->SetMode(fw::Timer::kModeOff);
  tmrCheckForSolved->SetMode(fw::Timer::kModeOff);

  btnHint->SetEnabled(false);
  btnPause->SetEnabled(false);
  stInfo->SetEnabled(false);
  stHints->SetEnabled(false);
  cGameBoard->SetMouseCursor(fw::Cursors::Standard);

  // The board lands exactly on the target, also the unit the test allowed.
  pBoardPuzzle->SetSlideHorizontal(pPiecePuzzle->SlideHorizontal());
  pBoardPuzzle->SetSlideVertical(pPiecePuzzle->SlideVertical());
  UpdateInfo();
  // The game as solved: the fade below lets events run, and whatever they
  // do, this is the game that is scored. A quit among them records it
  // before the game is stored as solved (SaveState).
  solveToRecord_ = pBoardPuzzle->ToString();
  solveRecordPending_ = true;

  PlaySound(LevelUp());

  // A new puzzle asked for while the fade runs starts once it has ended.
  CrossFadeAnimate();
  DrawGameBoard(nullptr, false);

  RecordSolve();
  // Closed during the fade: everything is stored, nothing is left to show.
  if (IsClosed()) return;
  // What the solve earned goes to the disk at once (written in the
  // background), so that a crash later in the session loses none of it:
  // the solved game is stored as none, the next level as the one to play.
  SaveState();
  if (App* app = GetApp()) app->SaveProgressSoon();

  LoadLevels_Updater();
  StartPulse();
  Refresh(true);
  tmrSolvedAnimation->SetMode(fw::Timer::kModeMultiple);
}

void winGame::RecordSolve() {
  if (!solveRecordPending_) return;
  solveRecordPending_ = false;
  const std::string key = LevelManager::GetKey(solveToRecord_);
  const int32_t ratingBefore = AchievementManager::GetRating(key);
  HighscoreManager::AddScore("-", solveToRecord_);
  IsHighscore = ratingBefore < AchievementManager::GetRating(key);
}
