// Helpers of the developer panel's highscore import.
#pragma once

#include <cstddef>
#include <string>

// A highscore list file larger than this cannot be one the game wrote (4001
// entries of a few hundred bytes each): it is refused before it is read.
inline constexpr std::size_t kMaxHighscoreFileBytes = 16u << 20;

// True when the puzzle text gives a game that can be drawn and scored:
// gradient styles, contrast mode and hue in their ranges, a play time of
// zero or more.
bool IsPlayablePuzzleText(const std::string& puzzleText);

// The highscore list data with only the entries whose puzzle texts are
// playable, in the binary form. Data in an unknown form is returned
// unchanged, so that reading it reports the form as before.
std::string PlayableHighscoreEntries(const std::string& data);
