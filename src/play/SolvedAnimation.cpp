// The solved board's pulse and the new-game button's glow.
#include "app/GameWindow.h"

void winGame::StartPulse() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::NewButton_Reset() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrPulse_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrSolvedAnimation_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnNew_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnNew_PaintBuffer(fw::Graphics&) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnNew_NeedIcon(int32_t) {
  // Built with this concern's behaviour; empty until then.
}
