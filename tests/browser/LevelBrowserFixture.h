// The game window with a small level list of its own (no level data file)
// and helpers to record solved games, for the level browser's tests.
#pragma once

#include <string>
#include <vector>

#include "support/GameWindowFixture.h"
#include "records/AchievementManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"

class LevelBrowserTest : public GameWindowTest {
 public:
  // Level i has the design "<i+1> <i+2> <i%3> F"; every level's average
  // solving time is 30 seconds.
  static std::string Key(int i) {
    return std::to_string(i % 20 + 1) + " " + std::to_string(i / 20 + 2) + " " + std::to_string(i % 3) + " F";
  }
  static void UseLevels(int count) {
    LevelManager::sEntryKey.clear();
    LevelManager::iEntryTimeAvg.clear();
    for (int i = 0; i < count; ++i) {
      LevelManager::sEntryKey.push_back(Key(i));
      LevelManager::iEntryTimeAvg.push_back(30 * 60);
    }
    LevelManager::bLevelsLoaded = true;
  }
  // The puzzle text of a game of the level's design that took `seconds` with
  // `hints` hints.
  static std::string Game(const std::string& key, int seconds, int hints = 0, int slide = 7) {
    PuzzleObject p;
    LevelManager::SetFromKey(p, key);
    p.SetSlideHorizontal(slide);
    p.SetSlideVertical(slide * 3);
    p.GameTime = seconds * 60;
    p.HintCount = hints;
    return p.ToString();
  }

 protected:
  // Records a solve as the solved test does in level mode.
  void Solve(winGame& w, int level, int seconds, int hints = 0) {
    AchievementManager::AddUnlocked(Key(level), Game(Key(level), seconds, hints));
    WinGameAccess::LastLevelWonKey(w) = Key(level);
  }

  // Runs the timers until the slide and its 100 ms tail are over.
  void SettleSlide() { hb.Advance(20 * 1000 / 60 + 20 + 110); }
};
