// The developer panel's highscore import from any file content: the file is
// read within its bound, and the games added are playable ones only, never
// more than a load takes.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ProcessState.h"
#include "QuietNotifier.h"
#include "RunFolder.h"
#include "browser/DeveloperPanel.h"
#include "records/HighscoreManager.h"

namespace {

namespace fs = std::filesystem;

// The one file every input is written to.
fs::path ImportFile() { return RunFolder() / "highscore.dat"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  test_support::ResetProcessState();
  const fs::path file = ImportFile();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

  // Inputs are far below the bound: every one is read whole.
  const HighscoreImport import = ReadHighscoreImport(file);
  if (!import.message.empty() || import.data != std::string(reinterpret_cast<const char*>(data), size))
    std::abort();
  HighscoreManager::LoadScores(PlayableHighscoreEntries(import.data), false);
  if (HighscoreManager::Score.size() > size_t(HighscoreManager::kMaxStoredScores)) std::abort();
  for (const std::string& game : HighscoreManager::ScoreData)
    if (!IsPlayablePuzzleText(game)) std::abort();
  return 0;
}
