// Board moves: drag, click, wheel and the arrow-key queue.
#include "app/GameWindow.h"

bool winGame::cGameBoard_MouseDown(int32_t, int32_t) {
  return false;
}

void winGame::cGameBoard_MouseEnter() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrMouseMove_Action() {
  // Built with this concern's behaviour; empty until then.
}

bool winGame::Event_MouseWheel(int, int, int, int) {
  return false;
}

void winGame::tmrMouseWheel_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrKeyboardScroller_Action() {
  // Built with this concern's behaviour; empty until then.
}
