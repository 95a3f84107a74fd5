// The stored form of a game in progress (the setting GameWindowState): one
// binary key list with the board's puzzle text, the piece's puzzle text and
// the solved flag. Reading it checks that both puzzles can be played, so
// that a damaged setting gives a fresh puzzle instead of a broken board at
// every start until the next close replaces it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace SavedGameData {

// The hints a puzzle allows.
inline constexpr int kHintsPerPuzzle = 2;
// Slides further than this from the origin (10,000 picture widths) are no
// game a player made; they are read as damage.
inline constexpr int kSlideLimit = 1000000;

// "board_data", "piece_data", "solved" in this order, binary form with the
// narrowest width code that holds the longest value.
std::string Encode(const std::string& boardText, const std::string& pieceText, bool solved);

struct Game {
  std::string boardText;
  std::string pieceText;
  bool solved = false;
};

// The stored game when it holds two playable puzzles: both puzzle texts
// present, every generating value in its range, the statistics sound, and
// the board of the same design as the piece (a board is always made from
// its piece). Nothing otherwise. A list with an unknown width code reports
// it as the key list does.
std::optional<Game> Decode(std::string_view stored);

// One puzzle text that a board can be played from.
bool IsPlayablePuzzleText(std::string_view text);

}  // namespace SavedGameData
