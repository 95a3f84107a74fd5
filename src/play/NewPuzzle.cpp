// New puzzles and the slide-in.
#include "app/GameWindow.h"

void winGame::NewPuzzle(bool, const std::string&) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrNewPuzzle_Action() {
  // Built with this concern's behaviour; empty until then.
}
