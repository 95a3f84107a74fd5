// Hints: the arrow and the hand that shows the move.
#include "app/GameWindow.h"

void winGame::DrawHintArrow(fw::Graphics*) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::StopHandAnimation() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnHint_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnHint_NeedIcon(int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrHandAnimation_Action() {
  // Built with this concern's behaviour; empty until then.
}
