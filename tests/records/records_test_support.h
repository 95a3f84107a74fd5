// Shared set-up of the records tests: every module's state emptied, a
// private settings folder, and small builders of puzzle texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Files.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/LevelManager.h"
#include "records/MyWindowManager.h"
#include "records/Preferences.h"
#include "support/ProcessState.h"
#include "support/TempHome.h"

namespace records_test {

// Every module's state empty before and after; settings, cache and
// resources in temporary folders.
class RecordsTest : public ::testing::Test {
 protected:
  std::filesystem::path ResourcesPath() const { return resources_.Path(); }

 private:
  test_support::ProcessStateScope state_;
  test_support::TempHome home_{test_support::HomeScope::Full, "tessora-records"};
  test_support::TempResources resources_;

 protected:
  const std::filesystem::path configHome = home_.ConfigHome();
};

// The puzzle text of a played game of the given design.
inline std::string GameText(int32_t ticks, int32_t hints = 0, const std::string& key = "2 4 0 F") {
  PuzzleObject puzzle;
  LevelManager::SetFromKey(puzzle, key);
  puzzle.GameTime = ticks;
  puzzle.HintCount = hints;
  return puzzle.ToString();
}

inline int32_t TimeOf(const std::string& text) {
  PuzzleObject puzzle;
  puzzle.FromString(text);
  return puzzle.GameTimeTotal();
}

// A level data file of the given keys and average times, "k" then "a".
inline std::string LevelFile(const std::vector<std::pair<std::string, int32_t>>& levels) {
  KeyList list;
  list.BinaryFormat = true;
  list.OptimizeBinaryLengthData = true;
  for (const auto& [key, ticks] : levels) {
    list.AddItem("k", key);
    list.AddItem("a", ticks);
  }
  return list.GetData();
}

}  // namespace records_test
