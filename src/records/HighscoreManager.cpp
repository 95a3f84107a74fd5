#include "records/HighscoreManager.h"

#include <algorithm>
#include <numeric>

#include "framework/Core.h"
#include "framework/Notifier.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"
#include "records/AchievementManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"

namespace HighscoreManager {
namespace {

int32_t GameTimeOf(const std::string& data) {
  PuzzleObject puzzle;
  puzzle.FromString(data);
  return puzzle.GameTimeTotal();
}

// The newest-game marks are ours alone; a caller that appends to the three
// score arrays directly leaves them short, and every position without a
// mark is an old game.
void KeepMarksInStep() { ScoreNew.resize(Score.size(), false); }

void Append(const std::string& name, const std::string& data, int32_t time, bool isNew) {
  Score.push_back(time);
  ScoreName.push_back(name);
  ScoreData.push_back(data);
  ScoreNew.push_back(isNew);
}

}  // namespace

void AddScore(const std::string& name, const std::string& data) {
  const int32_t t = GameTimeOf(data);
  KeepMarksInStep();
  std::fill(ScoreNew.begin(), ScoreNew.end(), false);
  Append(name, data, t, true);
  SortScores();
  if (fw::TextEquals(Preferences::GameMode, "level")) {
    AchievementManager::AddUnlocked(LevelManager::GetKey(data), data);
  }
}

bool LoadScores(const std::string& data, bool clear) {
  if (clear) {
    Score.clear();
    ScoreName.clear();
    ScoreData.clear();
    ScoreNew.clear();
  }
  if (data.empty()) return true;

  KeepMarksInStep();
  fw::FirstMessageOnly oneMessage;
  // Entries are taken one by one straight from the data and the cap applies
  // while reading: a huge list costs no more than its first games.
  KeyListReader outer(data);
  bool whole = true;
  auto add = [&whole](std::string_view value) {
    KeyList entry;
    entry.AddData(value);
    if (!KeyList::IsTextFormData(value) && !entry.ParsedWhole()) whole = false;
    const std::string d = entry.GetItem("d");
    Append(entry.GetItem("n"), d, GameTimeOf(d), false);
  };
  std::string_view key, value;
  int32_t taken = 0;
  if (outer.IsTextForm()) {
    for (; taken < kMaxStoredScores && outer.Take("e", value); ++taken) add(value);
  } else {
    while (outer.Next(key, value)) {
      // Only games are stored in the list: another key is damage.
      if (!fw::TextEquals(key, "e")) {
        whole = false;
        continue;
      }
      // Games beyond the cap are not even looked at.
      if (taken == kMaxStoredScores) {
        whole = false;
        break;
      }
      add(value);
      ++taken;
    }
    if (whole && !outer.AtWholeEnd()) whole = false;
  }
  SortScores();
  return whole;
}

std::string SaveScores() {
  KeyList outer = KeyList::Binary();
  const size_t count = std::min(Score.size(), static_cast<size_t>(kMaxStoredScores));
  for (size_t i = 0; i < count; ++i) {
    KeyList entry = KeyList::Binary();
    entry.AddItem("n", ScoreName[i]);
    entry.AddItem("d", ScoreData[i]);
    outer.AddItem("e", entry.GetData());
  }
  return outer.GetData();
}

void SortScores() {
  KeepMarksInStep();
  std::vector<size_t> order(Score.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) { return Score[a] < Score[b]; });
  auto reorder = [&order](auto& v) {
    std::remove_reference_t<decltype(v)> sorted;
    sorted.reserve(v.size());
    for (size_t i : order) sorted.push_back(v[i]);
    v = std::move(sorted);
  };
  reorder(Score);
  reorder(ScoreName);
  reorder(ScoreData);
  reorder(ScoreNew);
}

void ResetState() {
  Score.clear();
  ScoreName.clear();
  ScoreData.clear();
  ScoreNew.clear();
}

}  // namespace HighscoreManager
