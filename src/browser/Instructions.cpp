// The instructions overlay.
#include "app/GameWindow.h"

void winGame::ToggleInstructions(bool) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::BuildInstructionsImage(int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnInfo_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnInfo_NeedIcon(int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::cInstructions_Open() {
  // Built with this concern's behaviour; empty until then.
}

bool winGame::cInstructions_MouseDown(int32_t, int32_t) {
  return false;
}

void winGame::cInstructions_Paint(fw::Graphics&, const std::vector<fw::Rect>&) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrStartupHideInstructions_Action() {
  // Built with this concern's behaviour; empty until then.
}
