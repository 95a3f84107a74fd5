// Sliding the level list in and out, and opening a level.
#include "app/GameWindow.h"

void winGame::ToggleLevelList() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::ShowLevelList() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::cLevelSelector_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnLevelList_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnLevelList_NeedIcon(int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::tmrAnimLevels_Action() {
  // Built with this concern's behaviour; empty until then.
}
