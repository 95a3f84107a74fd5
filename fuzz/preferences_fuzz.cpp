// The preferences file from any bytes: load, save, load gives back what the
// first load gave, and a file not read whole is kept as the backup.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/Files.h"
#include "QuietNotifier.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/Preferences.h"

namespace {

namespace fs = std::filesystem;

fs::path Home() {
  static fs::path home = [] {
    std::string pattern = (fs::temp_directory_path() / "tessora-fuzz-XXXXXX").string();
    fs::path made = ::mkdtemp(pattern.data());
    ::setenv("XDG_CONFIG_HOME", made.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (made / "cache").c_str(), 1);
    return made;
  }();
  return home;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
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
  Preferences::Save();
  Preferences::Load();
  if (HighscoreManager::ScoreName != names || HighscoreManager::ScoreData != texts ||
      AchievementManager::sKey != keys || Preferences::SoundVolume != volume || Preferences::GameMode != mode)
    std::abort();
  return 0;
}
