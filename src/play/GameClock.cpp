// Pause and the game clock.
#include <algorithm>

#include "app/GameWindow.h"
#include "app/ResourceItems.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "framework/Clock.h"

void winGame::NeedClockStart() {
  if (!pBoardPuzzle) return;
  if (btnPause->Enabled() && tmrGameClock->Mode() == 2) return;
  CrossFadeSetup();
  pBoardPuzzle->GameTimeBlockStart = fw::Ticks();
  tmrGameClock->SetMode(2);
  btnPause->SetEnabled(true);
  TestRestoredGameOnResume();
  CrossFadeAnimate();
  // A deactivation handled during the fade may have paused the clock
  // again; the button shows the clock as it is.
  SetPauseIcon(tmrGameClock->Mode() != 0);
  if (!bAnimating) Refresh(true);
}

void winGame::GameClockPause() {
  if (pBoardPuzzle) {
    pBoardPuzzle->GameTimeAddBlock();
    pBoardPuzzle->GameTimeBlockStart = 0;
  }
  tmrGameClock->SetMode(0);
  tmrMouseWheel->SetMode(0);
  tmrMouseMove->SetMode(0);
  tmrKeyboardScroller->SetMode(0);
  SetPauseIcon(false);
}

void winGame::GameClockResume() {
  if (pBoardPuzzle) pBoardPuzzle->GameTimeBlockStart = fw::Ticks();
  tmrGameClock->SetMode(2);
  SetPauseIcon(true);
  TestRestoredGameOnResume();
}

// A game may have been stored in the second between the move that brought
// the board onto the target and the test that move armed: the test runs
// once the player takes the game up again, as after a move.
void winGame::TestRestoredGameOnResume() {
  if (!restoredGameUntested_) return;
  restoredGameUntested_ = false;
  CheckForSolved();
}

bool winGame::isGamePaused() {
  return tmrGameClock->Mode() == 0 && (!pBoardPuzzle || pBoardPuzzle->GameTimeTotal() > 0);
}

void winGame::SetPauseIcon(bool paused) {
  bButtonPause_IsPaused = paused;
  btnPause->ClearIcon();
  // The button asks for its icon only when it paints, and its repaint comes
  // later than the Render below: the icon is supplied here, so that this
  // Render already shows the new symbol.
  btnPause_NeedIcon(std::max(1, btnPause->RetinaMultiple()));
  btnPause->Render();
  btnPause->Refresh();
}

void winGame::btnPause_Action() {
  if (!pBoardPuzzle) return;
  bool running = tmrGameClock->Mode() != 0;
  if (DoingAnimation()) {
    // The push of a deactivation that lands in an animation still stops
    // the clock: it must not count while the player is elsewhere. The
    // animation's end draws the paused board.
    if (running && !IsActive()) GameClockPause();
    return;
  }
  // A resume whose delayed action comes after the window lost activation
  // would start the clock while the player is elsewhere.
  if (!running && !IsActive()) return;
  CrossFadeSetup();
  if (running) {
    GameClockPause();
  } else {
    GameClockResume();
  }
  CrossFadeAnimate();
}

void winGame::btnPause_NeedIcon(int32_t retinaMultiple) {
  fw::PicturePtr p = bButtonPause_IsPaused ? ControlPause() : ControlPlay();
  if (!p || p->Width() < 1 || p->Height() < 1) return;
  double s1 = std::min(std::max(20.0 / p->Width(), 1.0), 20.0 / p->Height());
  fw::PicturePtr p1 = ImagePlayUtilityLibrary::Scale(p, s1 * retinaMultiple);
  if (!p1 || p1->Width() < 1 || p1->Height() < 1) return;
  double s2 = std::min(std::max(12.0 / p1->Width(), 1.0), 12.0 / p1->Height());
  fw::PicturePtr p2 = ImagePlayUtilityLibrary::Scale(p1, s2 * retinaMultiple);
  btnPause->SetIcon(p2, true);
}

void winGame::tmrGameClock_Action() { UpdateInfo(); }
