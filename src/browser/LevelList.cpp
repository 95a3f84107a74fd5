// The level list: its entries, scrolling and refresh after a solve.
#include "app/GameWindow.h"

void winGame::LoadLevels() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::LoadLevels_Updater() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::UpdateLevelsScrollbar() {
  // Built with this concern's behaviour; empty until then.
}

bool winGame::cLevelListContainer_MouseWheel(int32_t, int32_t, int32_t, int32_t) {
  return false;
}

void winGame::cLevelListContainer_Paint(fw::Graphics&, const std::vector<fw::Rect>&) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::scrLevel_ValueChanged() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::cLevelSelector_ScrollChanged() {
  // Built with this concern's behaviour; empty until then.
}
