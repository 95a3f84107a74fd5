// Cross-fades of the board and the animation guard.
#include "app/GameWindow.h"

bool winGame::DoingAnimation() {
  return bAnimating;
}

void winGame::CrossFadeSetup() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::CrossFadeAnimate() {
  // Built with this concern's behaviour; empty until then.
}
