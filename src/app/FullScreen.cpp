// Full screen: the desktop's own and the older kind, and the grow handle.
#include "app/GameWindow.h"

void winGame::SetFullscreen(bool) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::NSWindowDelegateEvent(fw::FullScreenTransition) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::cGrowHandle_Open() {
  // Built with this concern's behaviour; empty until then.
}

bool winGame::cGrowHandle_MouseDown(int32_t, int32_t) {
  return false;
}

void winGame::cGrowHandle_MouseDrag(int32_t, int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrFullscreenMouseMove_Action() {
  // Built with this concern's behaviour; empty until then.
}
