// Pause and the game clock.
#include "app/GameWindow.h"

void winGame::NeedClockStart() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::GameClockPause() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::GameClockResume() {
  // Built with this concern's behaviour; empty until then.
}

bool winGame::isGamePaused() {
  return !pBoardPuzzle || (tmrGameClock->Mode() == 0 && pBoardPuzzle->GameTimeTotal() > 0);
}

void winGame::SetPauseIcon(bool) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnPause_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnPause_NeedIcon(int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrGameClock_Action() {
  // Built with this concern's behaviour; empty until then.
}
