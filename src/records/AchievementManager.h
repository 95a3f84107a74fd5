// The records side of AchievementManager: the unlocked list (each solved
// level's key with the puzzle text of its fastest game) and the star ratings
// drawn from it. The picture side of the module declares its own operations
// in the same namespace elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AchievementManager {

// Parallel arrays, one element per solved level, first match wins.
inline std::vector<std::string> sKey;
inline std::vector<std::string> sKeyData;

// Records a solve; a level already listed keeps its game unless the new one
// is strictly faster.
void AddUnlocked(const std::string& key, const std::string& text);

// The stored form: a key list of nested lists ("k", "d"), one per level.
std::string GetUnlockedList();
// Replaces the record with a stored one; the empty text keeps the record.
// Reading is linear; an entry whose key no level can have, or whose key came
// earlier in the list, is skipped (lookups only ever saw the first). At most
// one message is shown. False when the list could not be read whole.
bool SetUnlockList(const std::string& data);

// -1 never solved; otherwise 0 to 3 stars against the level's average time
// (0 when the level has no known average). Hints are not counted.
int32_t GetRating(const std::string& key);
// Three stars, filled or empty, separated by blanks.
std::string GetRatingText(const std::string& key);
// The puzzle text of the level's fastest game, "" when never solved.
std::string GetGameData(const std::string& key);
// The level browser's view: the rating less one star per hint (at least 1
// for a level with a known average) and the best time as play-time text,
// with " +hints" when hints were used. Never solved: -1 and "".
void GetRatingAndTime(const std::string& key, int32_t& rating, std::string& time);

// The unlocked list emptied, as a new process has it.
void ResetState();

}  // namespace AchievementManager
