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

// While it lives, passes on only the first message (and the first beep) to
// the notifier that was in force: a damaged list of thousands of entries
// must not bury the player under one message box per entry.
class FirstMessageOnly : public fw::Notifier {
 public:
  FirstMessageOnly() : previous_(&fw::CurrentNotifier()) { fw::SetNotifier(this); }
  ~FirstMessageOnly() override { fw::SetNotifier(previous_); }
  FirstMessageOnly(const FirstMessageOnly&) = delete;
  FirstMessageOnly& operator=(const FirstMessageOnly&) = delete;

  void MessageBox(const std::string& text) override {
    if (shownMessage_) return;
    shownMessage_ = true;
    previous_->MessageBox(text);
  }
  void Beep() override {
    if (beeped_) return;
    beeped_ = true;
    previous_->Beep();
  }

 private:
  fw::Notifier* previous_;
  bool shownMessage_ = false;
  bool beeped_ = false;
};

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

void LoadScores(const std::string& data, bool clear) {
  if (clear) {
    Score.clear();
    ScoreName.clear();
    ScoreData.clear();
    ScoreNew.clear();
  }
  if (data.empty()) return;

  KeepMarksInStep();
  FirstMessageOnly oneMessage;
  KeyList outer;
  outer.RemoveItemsAsFound = true;
  outer.AddData(data);
  for (int32_t taken = 0; taken < kMaxStoredScores; ++taken) {
    bool found = false;
    std::string value = outer.GetItem("e", found);
    if (!found) break;
    outer.ReduceBuffer();
    KeyList entry;
    entry.AddData(value);
    const std::string d = entry.GetItem("d");
    Append(entry.GetItem("n"), d, GameTimeOf(d), false);
  }
  SortScores();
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

}  // namespace HighscoreManager
