// The solved test and what a solve triggers.
#include "app/GameWindow.h"

bool winGame::IsPuzzleSolved() {
  return bIsPuzzleSolved;
}

void winGame::CheckForSolved() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::CheckForSolvedNow() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrCheckForSolved_Action() {
  // Built with this concern's behaviour; empty until then.
}
