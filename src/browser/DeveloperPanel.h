// Helpers of the developer panel's highscore import.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// A highscore list file larger than this cannot be one the game wrote (4001
// entries of a few hundred bytes each): it is refused, and never more than
// one byte beyond it is read.
inline constexpr std::size_t kMaxHighscoreFileBytes = 16u << 20;

// A file chosen for import: its bytes, or the one message that says why it
// cannot be imported (not a regular file, too large, unreadable).
struct HighscoreImport {
  std::string data;
  std::string message;  // empty when data was read
};
HighscoreImport ReadHighscoreImport(const std::filesystem::path& file);

// True when the puzzle text gives a game that can be drawn and scored:
// gradient styles, contrast mode and hue in their ranges, a play time of
// zero or more.
bool IsPlayablePuzzleText(const std::string& puzzleText);

// The highscore list data with only the entries whose puzzle texts are
// playable, in the binary form. Data in an unknown form is returned
// unchanged, so that reading it reports the form as before.
std::string PlayableHighscoreEntries(const std::string& data);
