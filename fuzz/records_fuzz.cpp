// The highscore and solved-level readers from any bytes: what they load is
// saved and loaded again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/ProcessState.h"
#include "QuietNotifier.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  // Each input starts from emptied lists, because the readers add to what is already there, so
  // entries from earlier inputs would skew the comparisons below.
  test_support::ResetProcessState();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  HighscoreManager::LoadScores(bytes, true);
  const auto names = HighscoreManager::ScoreName;
  const auto texts = HighscoreManager::ScoreData;
  // Saved text is loaded again, and the names and games must come out unchanged.
  HighscoreManager::LoadScores(HighscoreManager::SaveScores(), true);
  if (HighscoreManager::ScoreName != names || HighscoreManager::ScoreData != texts) std::abort();

  // Emptied so the achievement lists hold only what this input's bytes give.
  AchievementManager::sKey.clear();
  AchievementManager::sKeyData.clear();
  AchievementManager::SetUnlockList(bytes);
  const auto keys = AchievementManager::sKey;
  const auto games = AchievementManager::sKeyData;
  // The unlocked list is written out and read back, and the keys and games must match what the
  // first read gave.
  AchievementManager::SetUnlockList(AchievementManager::GetUnlockedList());
  if (AchievementManager::sKey != keys || AchievementManager::sKeyData != games) std::abort();
  return 0;
}
