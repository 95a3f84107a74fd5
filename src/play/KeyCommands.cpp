// The keyboard commands of the game window.
#include "app/GameWindow.h"

bool winGame::Event_KeyDown(const std::string&) {
  return false;
}
