/*
 * Keeps one record per solved level in the parallel arrays sKey and sKeyData: the level key and
 * the puzzle text of its fastest game. AddUnlocked adds or replaces entries. GetUnlockedList and
 * SetUnlockList turn the arrays into nested binary key lists and back. The rating functions find a
 * level with FindKey, parse its stored game again to get the total time, and compare that in whole
 * seconds with LevelManager's average for the level.
 */
#include "records/AchievementManager.h"

#include <algorithm>

#include "effects/GlobalMethods.h"
#include "framework/Core.h"
#include "framework/Notifier.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"
#include "records/LevelManager.h"

namespace AchievementManager {
namespace {

// Linear scan comparing with fw::TextEquals; returns the first match or -1.
int FindKey(const std::string& key) {
  for (size_t i = 0; i < sKey.size(); ++i) {
    if (fw::TextEquals(sKey[i], key)) return static_cast<int>(i);
  }
  return -1;
}

// Parses the text on every call; nothing is cached.
int32_t GameTimeOf(const std::string& text) {
  PuzzleObject puzzle;
  puzzle.FromString(text);
  return puzzle.GameTimeTotal();
}

// The level's average in whole seconds.
int32_t AverageSeconds(const std::string& key) { return LevelManager::GetAverageTime(key) / 60; }

// Stars for a best time against an average, both in whole seconds (a >= 1).
int32_t Stars(int32_t t, int32_t a) {
  // Example with a = 30: t of 27 or less gives 3, 28 to 32 gives 2, 33 or more gives 1.
  if (t < a - 2) return 3;
  if (t > a + 2) return 1;
  return 2;
}

}  // namespace

void AddUnlocked(const std::string& key, const std::string& text) {
  int i = FindKey(key);
  if (i < 0) {
    sKey.push_back(key);
    sKeyData.push_back(text);
    return;
  }
  // On a tie the stored game stays.
  if (GameTimeOf(text) < GameTimeOf(sKeyData[i])) sKeyData[i] = text;
}

std::string GetUnlockedList() {
  KeyList outer = KeyList::Binary();
  for (size_t i = 0; i < sKey.size(); ++i) {
    KeyList entry = KeyList::Binary();
    entry.AddItem("k", sKey[i]);
    entry.AddItem("d", sKeyData[i]);
    // Each entry goes in under an empty item name, in array order.
    outer.AddItem("", entry.GetData());
  }
  return outer.GetData();
}

bool SetUnlockList(const std::string& data) {
  // Returns before clearing, so the current record survives.
  if (data.empty()) return true;
  fw::FirstMessageOnly oneMessage;
  KeyListReader list(data);
  // Cleared before reading, so a list that is only partly readable still replaces the old record.
  sKey.clear();
  sKeyData.clear();
  // One entry per level key, and only keys a level can have: the record
  // stays as small as the set of levels whatever the data holds.
  bool whole = true;
  std::string_view entryKey, value;
  while (list.Next(entryKey, value)) {
    KeyList entry;
    entry.AddData(value);
    // Only binary-form entries are checked for a whole parse; text-form entries never clear the
    // flag.
    if (!KeyList::IsTextFormData(value) && !entry.ParsedWhole()) whole = false;
    std::string key = entry.GetItem("k");
    if (!LevelManager::CanBeLevelKey(key) || FindKey(key) >= 0) continue;
    sKey.push_back(std::move(key));
    sKeyData.push_back(entry.GetItem("d"));
  }
  // The outer list must also be read to its exact end.
  if (!list.IsTextForm() && !list.AtWholeEnd()) whole = false;
  return whole;
}

int32_t GetRating(const std::string& key) {
  int i = FindKey(key);
  if (i < 0) return -1;
  const int32_t a = AverageSeconds(key);
  // An average under one second gives 0 stars, which also keeps Stars' a >= 1 rule.
  if (a < 1) return 0;
  return Stars(GameTimeOf(sKeyData[i]) / 60, a);
}

std::string GetRatingText(const std::string& key) {
  switch (GetRating(key)) {
    case 1: return "\u2605 \u2606 \u2606";
    case 2: return "\u2605 \u2605 \u2606";
    case 3: return "\u2605 \u2605 \u2605";
    default: return "\u2606 \u2606 \u2606";
  }
}

std::string GetGameData(const std::string& key) {
  int i = FindKey(key);
  return i < 0 ? std::string() : sKeyData[i];
}

void GetRatingAndTime(const std::string& key, int32_t& rating, std::string& time) {
  const std::string data = GetGameData(key);
  if (data.empty()) {
    rating = -1;
    time = "";
    return;
  }
  rating = 0;
  PuzzleObject puzzle;
  puzzle.FromString(data);
  const int32_t total = puzzle.GameTimeTotal();
  time = GlobalMethods::TicksToTime(total);
  // A damaged record may hold a negative count; it must not buy stars back.
  const int32_t hints = std::max(puzzle.HintCount, 0);
  if (hints > 0) time += " +" + fw::Str(int64_t{hints});
  const int32_t a = AverageSeconds(key);
  // Example: 3 stars and 2 hints give 1; 5 hints still give 1. With no known average the rating
  // stays 0.
  if (a > 0) rating = std::max(1, Stars(total / 60, a) - hints);
}

void ResetState() {
  sKey.clear();
  sKeyData.clear();
}

}  // namespace AchievementManager
