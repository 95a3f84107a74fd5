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

namespace records_test {

inline void ResetRecords() {
  Preferences::SoundVolume = 0;
  Preferences::FirstRun = false;
  Preferences::GameMode.clear();
  Preferences::LastLevelKey.clear();
  Preferences::GameWindowState.clear();
  Preferences::Fullscreen = false;
  Preferences::RunCount = 0;
  Preferences::RenderResolution = 0;
  Preferences::LastLowRes = 0;
  Preferences::ShownReviewDialog = false;
  LevelsDataFile::permaText.clear();
  LevelsDataFile::loaded = false;
  LevelManager::sEntryKey.clear();
  LevelManager::iEntryTimeAvg.clear();
  LevelManager::bLevelsLoaded = false;
  LevelManager::iLastPosition = 0;
  AchievementManager::sKey.clear();
  AchievementManager::sKeyData.clear();
  HighscoreManager::Score.clear();
  HighscoreManager::ScoreName.clear();
  HighscoreManager::ScoreData.clear();
  HighscoreManager::ScoreNew.clear();
  MyWindowManager::sKey.clear();
  MyWindowManager::iLeft.clear();
  MyWindowManager::iTop.clear();
  MyWindowManager::iWidth.clear();
  MyWindowManager::iHeight.clear();
}

// A fresh temporary folder, removed again with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessora-records-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path path;
};

// Module state emptied before and after; settings and resources in
// temporary folders.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRecords();
    // Puzzles write the picture cache's index; keep that out of the home too.
    configHome = folder_.path / "config";
    SetEnv("XDG_CONFIG_HOME", configHome);
    SetEnv("XDG_CACHE_HOME", folder_.path / "cache");
    fw::SetResourcesFolder(resources_.path);
  }
  void TearDown() override {
    for (const auto& [name, value] : savedEnv_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    fw::SetResourcesFolder({});
    ResetRecords();
  }

  std::filesystem::path ResourcesPath() const { return resources_.path; }

  std::filesystem::path configHome;

 private:
  void SetEnv(const std::string& name, const std::filesystem::path& value) {
    const char* old = std::getenv(name.c_str());
    savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  TempFolder folder_;
  TempFolder resources_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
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
