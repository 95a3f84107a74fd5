// Every solved game, fastest first: the player name and the puzzle text of
// the solved board. Stored in the preferences file and exported by the
// developer panel as one key list of "e" entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HighscoreManager {

// Parallel arrays, sorted together by Score (ascending).
inline std::vector<std::string> ScoreName;
inline std::vector<std::string> ScoreData;
inline std::vector<int32_t> Score;  // game time in ticks, read from ScoreData
// True for the game added last by AddScore; loaded games are never new.
inline std::vector<bool> ScoreNew;

// The list written holds at most this many games (the fastest); a single
// load takes at most this many, so an oversized import cannot flood memory.
inline constexpr int32_t kMaxStoredScores = 4001;

void AddScore(const std::string& name, const std::string& data);
// Adds the games of a stored list (binary or tag text form), emptying the
// list first when clear is true. At most one message is shown per call,
// however damaged the data is. Reading is linear in the data and stops after
// kMaxStoredScores games. False when a binary list could not be read whole
// (damaged, cut short, or holding more games than are kept).
bool LoadScores(const std::string& data, bool clear);
std::string SaveScores();
// Sorts by time; games of equal time keep their order.
void SortScores();

// The list emptied, as a new process has it.
void ResetState();

}  // namespace HighscoreManager
