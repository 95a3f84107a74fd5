// The game-type selector and the level icon.
#include "app/GameWindow.h"

fw::PicturePtr winGame::MakeIcon(const fw::PicturePtr&) {
  return nullptr;
}

void winGame::cLevelIcon_Paint(fw::Graphics&, const std::vector<fw::Rect>&) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::cLevels_Open() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::cGameTypeLevels_Action() {
  // Built with this concern's behaviour; empty until then.
}

fw::PicturePtr winGame::cGameTypeLevels_GetIcon(int32_t) {
  return nullptr;
}

void winGame::cGameTypeShuffle_Open() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::cGameTypeShuffle_Action() {
  // Built with this concern's behaviour; empty until then.
}

fw::PicturePtr winGame::cGameTypeShuffle_GetIcon(int32_t) {
  return nullptr;
}
