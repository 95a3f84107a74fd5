/*
 * Empties each records and puzzle module's state, so each test or restart begins as a fresh
 * process would.
 */
#include "support/ProcessState.h"

#include "puzzle/AchievementCache.h"
#include "puzzle/CacheModule.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/LevelManager.h"
#include "records/MyWindowManager.h"
#include "records/Preferences.h"

namespace test_support {

void ResetProcessState() {
  Preferences::ResetState();
  LevelManager::ResetState();
  HighscoreManager::ResetState();
  MyWindowManager::ResetState();
  AchievementManager::ResetState();
  // Achievement pictures are reset apart from the achievement data.
  AchievementManager::ResetPictureState();
  CacheModule::ResetState();
}

}  // namespace test_support
