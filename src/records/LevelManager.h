// The level list of level mode, read from the level data file "kLevelsData"
// in the Resources folder, and the level keys that name a puzzle's design
// ("style1 style2 contrast T|F") whatever its slides and hue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PuzzleObject;

// The bytes of the level data file, read on the first call and kept for the
// life of the process; "" when it could not be read (not tried again).
const std::string& kLevelsData();

namespace LevelsDataFile {
inline std::string permaText;
inline bool loaded = false;
}  // namespace LevelsDataFile

namespace LevelManager {

// The level keys in play order and each level's average solving time in
// ticks (parallel; first match wins).
inline std::vector<std::string> sEntryKey;
inline std::vector<int32_t> iEntryTimeAvg;
inline bool bLevelsLoaded = false;
// The position chosen by the last PullNewLevel in level mode.
inline int32_t iLastPosition = 0;

// Fills the list from the level data file on the first call.
void BuildLevelsDB();
// Replaces the list with the levels of a level data file.
void ImportLevelsDB(const std::string& data);

// The puzzle text of a fresh random puzzle; in level mode it takes the
// design of the level at the key's position (0 for "" or an unknown key),
// one further when advance is set. Past the last level it stays random.
std::string PullNewLevel(const std::string& key, bool advance);

// The level key of a puzzle text.
std::string GetKey(const std::string& text);
// Gives the puzzle the design of a level key; slides, hue, size and
// statistics stay. Missing fields read as 0 (and the wire frame off).
void SetFromKey(PuzzleObject& puzzle, const std::string& key);

// Whether a key is one a level can have: "style1 style2 contrast T|F" as
// GetKey writes it, with layer-1 style 0 to 5, layer-2 style 0 to 5 or 20,
// 30, 40, 50, and contrast 0 to 2 (T and F in either case).
bool CanBeLevelKey(std::string_view key);

// Ticks; 0 for a key not in the list (or the list not loaded yet).
int32_t GetAverageTime(const std::string& key);
// "3 / 12" for the third of twelve levels, "??" for an unknown key.
std::string GetLevelTextFromKey(const std::string& key);

// The level list and the level data file's bytes forgotten, as a new
// process has them (the file is read again on the next call).
void ResetState();

}  // namespace LevelManager
