// The preferences file from any bytes: load, save, load gives back what the
// first load gave, and a file not read whole is kept as the backup. Each
// input starts from a fresh process's state.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/Files.h"
#include "support/ProcessState.h"
#include "QuietNotifier.h"
#include "RunFolder.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/MyWindowManager.h"
#include "records/Preferences.h"

namespace {

namespace fs = std::filesystem;

// A private settings and cache home for the whole run.
fs::path Home() {
  static const fs::path home = [] {
    const fs::path made = RunFolder();
    ::setenv("XDG_CONFIG_HOME", made.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (made / "cache").c_str(), 1);
    return made;
  }();
  return home;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  test_support::ResetProcessState();
  Home();
  const fs::path file = Preferences::GetPrefFile(true);
  std::error_code ec;
  fs::remove(file.parent_path() / "preferences.backup", ec);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

  Preferences::Load();
  const auto names = HighscoreManager::ScoreName;
  const auto texts = HighscoreManager::ScoreData;
  const auto keys = AchievementManager::sKey;
  const auto volume = Preferences::SoundVolume;
  const auto mode = Preferences::GameMode;
  const auto bounds = MyWindowManager::WindowBoundsString();
  Preferences::Save();
  // The window bounds are added to what is there, as at a launch.
  MyWindowManager::sKey.clear();
  MyWindowManager::iLeft.clear();
  MyWindowManager::iTop.clear();
  MyWindowManager::iWidth.clear();
  MyWindowManager::iHeight.clear();
  Preferences::Load();
  if (HighscoreManager::ScoreName != names || HighscoreManager::ScoreData != texts ||
      AchievementManager::sKey != keys || Preferences::SoundVolume != volume || Preferences::GameMode != mode ||
      MyWindowManager::WindowBoundsString() != bounds)
    std::abort();
  return 0;
}
