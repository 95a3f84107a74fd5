// The game in progress, stored at closing and restored at start-up.
#include "app/GameWindow.h"

void winGame::SaveState() {
  // Built with this concern's behaviour; empty until then.
}

bool winGame::LoadState() {
  return false;
}
