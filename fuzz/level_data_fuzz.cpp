// The level data file from any bytes: the level list it gives answers every
// question the game asks of it, for its own keys and for a key it lacks.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/ProcessState.h"
#include "QuietNotifier.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  test_support::ResetProcessState();
  LevelManager::ImportLevelsDB(std::string(reinterpret_cast<const char*>(data), size));
  LevelManager::bLevelsLoaded = true;
  Preferences::GameMode = "level";
  const std::vector<std::string> keys = LevelManager::sEntryKey;
  // A few keys suffice: every answer is the same lookup.
  for (size_t i = 0; i < keys.size() && i < 8; ++i) {
    LevelManager::GetAverageTime(keys[i]);
    LevelManager::GetLevelTextFromKey(keys[i]);
    LevelManager::CanBeLevelKey(keys[i]);
    LevelManager::PullNewLevel(keys[i], true);
    if (LevelManager::iLastPosition < 0) std::abort();
  }
  LevelManager::GetAverageTime("no such key");
  LevelManager::GetLevelTextFromKey("no such key");
  LevelManager::PullNewLevel("", false);
  if (LevelManager::sEntryKey != keys) std::abort();
  return 0;
}
