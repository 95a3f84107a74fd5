/*
 * Stores a game in progress as one binary key list, and reads it back only when both puzzle texts
 * pass range checks and share one design. Decode extracts the two texts and the solved flag, then
 * runs ReadPuzzle on the board text and on the piece text. IsPlayablePuzzleText applies the same
 * check to a single text.
 */
#include "play/SavedGameData.h"

#include <cmath>

#include "play/PuzzleCheck.h"
#include "puzzle/KeyList.h"

namespace SavedGameData {
namespace {

// The generating values that the board and the piece must share, compared with the defaulted ==.
struct Design {
  int gr1 = 0, gr2 = 0, ct = 0;
  bool wr = false;
  bool operator==(const Design&) const = default;
};

// Reads and checks one puzzle text; the design when it can be played.
std::optional<Design> ReadPuzzle(std::string_view text) {
  if (text.empty()) return std::nullopt;
  KeyList list;
  list.AddData(text);
  bool found1 = false, found2 = false;
  Design d;
  d.gr1 = KeyListValue{list.GetItem("gr1", found1)}.IntegerValue();
  d.gr2 = KeyListValue{list.GetItem("gr2", found2)}.IntegerValue();
  // A text without gr1 or gr2 is rejected before any other key is read.
  if (!found1 || !found2) return std::nullopt;
  d.ct = list.GetItemV("ct").IntegerValue();
  d.wr = list.GetItemV("wr").BooleanValue();
  // Every style the game can make, the developer panel's included: a game
  // made there is a game in progress like any other.
  if (!PuzzleCheck::IsLayerStyle(d.gr1, false) || !PuzzleCheck::IsLayerStyle(d.gr2, true)) return std::nullopt;
  if (d.ct < 0 || d.ct > 2) return std::nullopt;
  const int hue = list.GetItemV("hu").IntegerValue();
  if (hue < 0 || hue > 2) return std::nullopt;
  // Each slide must lie within plus or minus kSlideLimit, so 1000001 is rejected.
  for (const char* key : {"slX", "slY"}) {
    const int slide = list.GetItemV(key).IntegerValue();
    if (slide < -kSlideLimit || slide > kSlideLimit) return std::nullopt;
  }
  const int hints = list.GetItemV("ht").IntegerValue();
  if (hints < 0 || hints > kHintsPerPuzzle) return std::nullopt;
  if (list.GetItemV("tm").IntegerValue() < 0) return std::nullopt;
  for (const char* key : {"di", "ds"}) {
    const double v = list.GetItemV(key).DoubleValue();
    // isfinite comes first because NaN fails every comparison and would otherwise pass the v < 0
    // test.
    if (!std::isfinite(v) || v < 0) return std::nullopt;
  }
  // The cd value may be negative but must be finite.
  if (!std::isfinite(list.GetItemV("cd").DoubleValue())) return std::nullopt;
  return d;
}

}  // namespace

std::string Encode(const std::string& boardText, const std::string& pieceText, bool solved) {
  KeyList list;
  list.BinaryFormat = true;
  list.OptimizeBinaryLengthData = true;
  list.AddItem("board_data", boardText);
  list.AddItem("piece_data", pieceText);
  list.AddItem("solved", solved);
  return list.GetData();
}

std::optional<Game> Decode(std::string_view stored) {
  if (stored.empty()) return std::nullopt;
  KeyList list;
  list.AddData(stored);
  Game game;
  game.boardText = list.GetItem("board_data");
  game.pieceText = list.GetItem("piece_data");
  // The solved flag itself is not checked; only the two puzzle texts decide.
  game.solved = list.GetItemV("solved").BooleanValue();
  const auto board = ReadPuzzle(game.boardText);
  if (!board) return std::nullopt;
  const auto piece = ReadPuzzle(game.pieceText);
  // The piece is read only when the board passed, and any difference in gr1, gr2, ct or wr rejects
  // the whole game.
  if (!piece || !(*board == *piece)) return std::nullopt;
  return game;
}

bool IsPlayablePuzzleText(std::string_view text) { return ReadPuzzle(text).has_value(); }

}  // namespace SavedGameData
