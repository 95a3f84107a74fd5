// Every input starts from the state of a fresh process: the records' lists
// and settings and the picture cache's index are emptied. Readers append to
// these lists on purpose (a load adds to what is there), so state left by
// one input would grow with every further input and hide or fake faults.
#pragma once

#include "puzzle/CacheModule.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/LevelManager.h"
#include "records/MyWindowManager.h"
#include "records/Preferences.h"

inline void ResetProcessState() {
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

  HighscoreManager::ScoreName.clear();
  HighscoreManager::ScoreData.clear();
  HighscoreManager::Score.clear();
  HighscoreManager::ScoreNew.clear();
  AchievementManager::sKey.clear();
  AchievementManager::sKeyData.clear();

  LevelsDataFile::permaText.clear();
  LevelsDataFile::loaded = false;
  LevelManager::sEntryKey.clear();
  LevelManager::iEntryTimeAvg.clear();
  LevelManager::bLevelsLoaded = false;
  LevelManager::iLastPosition = 0;

  MyWindowManager::sKey.clear();
  MyWindowManager::iLeft.clear();
  MyWindowManager::iTop.clear();
  MyWindowManager::iWidth.clear();
  MyWindowManager::iHeight.clear();
  MyWindowManager::iLastHeight.clear();
  MyWindowManager::iLastWidth.clear();
  MyWindowManager::iLastX.clear();
  MyWindowManager::iLastY.clear();

  CacheModule::sMultiKey.clear();
  CacheModule::sMultiKeyResolutionList.clear();
  CacheModule::bLoadedCache = false;
  CacheModule::multiKeysSaved = false;
  CacheModule::multiKeysWriteFailed = false;
  CacheModule::unwritableCacheFolder.clear();
}
