// The game in progress, stored at closing and restored at start-up.
#include "app/GameWindow.h"
#include "play/SavedGameData.h"
#include "records/Preferences.h"

void winGame::SaveState() {
  // Before the start-up step made the puzzles there is nothing to store,
  // and the game stored at the last close stays.
  if (!pBoardPuzzle || !pPiecePuzzle) return;
  // A close during the solve's fade comes before the solve has scored its
  // game: a solved game is stored as none, so it is recorded here, and the
  // next level the solve chose never goes without the solved one.
  RecordSolve();
  if (bIsPuzzleSolved) {
    Preferences::GameWindowState = "";
    return;
  }
  Preferences::GameWindowState =
      SavedGameData::Encode(pBoardPuzzle->ToString(), pPiecePuzzle->ToString(), bIsPuzzleSolved);
}

bool winGame::LoadState() {
  if (Preferences::GameWindowState.empty()) return false;
  if (!pBoardPuzzle || !pPiecePuzzle) return false;
  // A stored game that does not give two playable puzzles is not applied:
  // the first puzzle is then a fresh one, and the next close replaces the
  // setting.
  const auto game = SavedGameData::Decode(Preferences::GameWindowState);
  if (!game) return false;
  pBoardPuzzle->FromString(game->boardText);
  pPiecePuzzle->FromString(game->pieceText);
  bIsPuzzleSolved = game->solved;
  if (bIsPuzzleSolved) StartPulse();
  return true;
}
