// Drawing the board and the piece, and the info line.
#include "app/GameWindow.h"

void winGame::DrawGameBoard(fw::Graphics*, bool) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::cGameBoard_Paint(fw::Graphics&) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::cCurrentPiece_Paint(fw::Graphics&) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::UpdateInfo() {
  // Built with this concern's behaviour; empty until then.
}
