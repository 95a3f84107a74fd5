// The saved-game setting from any bytes: what it decodes to is two playable
// puzzles of one design, and encoding that decodes to the same game.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/ProcessState.h"
#include "QuietNotifier.h"
#include "play/SavedGameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  test_support::ResetProcessState();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto game = SavedGameData::Decode(bytes);
  if (!game) return 0;
  if (!SavedGameData::IsPlayablePuzzleText(game->boardText) || !SavedGameData::IsPlayablePuzzleText(game->pieceText))
    std::abort();
  const auto again = SavedGameData::Decode(SavedGameData::Encode(game->boardText, game->pieceText, game->solved));
  if (!again || again->boardText != game->boardText || again->pieceText != game->pieceText ||
      again->solved != game->solved)
    std::abort();
  return 0;
}
