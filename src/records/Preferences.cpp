#include "records/Preferences.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "framework/Core.h"
#include "framework/Files.h"
#include "puzzle/KeyList.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/MyWindowManager.h"

namespace Preferences {
namespace fs = std::filesystem;

namespace {

const char* const kFileName = "preferences";

// A damaged file may name any mode; only the two the game knows survive.
std::string SaneGameMode(const std::string& mode) {
  if (fw::TextEquals(mode, "shuffle")) return "shuffle";
  return "level";
}

// 0 means "not chosen yet"; anything else is a board size.
int32_t SaneLowRes(int32_t v) {
  if (v <= 0) return 0;
  return std::clamp(v, kMinBoardResolution, kMaxBoardResolution);
}

bool EnsureFolder(const fs::path& folder, bool create) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec) && create) fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}

}  // namespace

fs::path GetPrefFile(bool create) {
  const fs::path folder = fw::ConfigFolder();
  if (folder.empty()) return {};
  if (!EnsureFolder(folder.parent_path(), create) || !EnsureFolder(folder, create)) return {};
  return folder / kFileName;
}

Item LoadItem(KeyList& list, const std::string& key, const Item& defaultValue) {
  if (list.HasItem(key)) return Item{list.GetItem(key)};
  return defaultValue;
}

int32_t ItemToInt(const Item& item) {
  if (auto* s = std::get_if<std::string>(&item)) return fw::ValInt(*s);
  if (auto* b = std::get_if<bool>(&item)) return *b ? 1 : 0;
  return std::get<int32_t>(item);
}

bool ItemToBool(const Item& item) {
  if (auto* s = std::get_if<std::string>(&item)) return fw::TextEquals(*s, "True");
  if (auto* i = std::get_if<int32_t>(&item)) return *i != 0;
  return std::get<bool>(item);
}

std::string ItemToText(const Item& item) {
  if (auto* i = std::get_if<int32_t>(&item)) return fw::Str(int64_t{*i});
  if (auto* b = std::get_if<bool>(&item)) return *b ? "True" : "False";
  return std::get<std::string>(item);
}

void Load() {
  KeyList list;
  list.BinaryFormat = true;
  const fs::path file = GetPrefFile(false);
  std::error_code ec;
  if (!file.empty() && fs::is_regular_file(file, ec)) {
    std::optional<std::string> bytes = fw::ReadFile(file);
    if (bytes && !bytes->empty()) list.AddData(*bytes);
  }

  HighscoreManager::LoadScores(ItemToText(LoadItem(list, "highscore", std::string())), true);
  AchievementManager::SetUnlockList(ItemToText(LoadItem(list, "AchieveList", std::string())));
  LastLevelKey = ItemToText(LoadItem(list, "LastLevelKey", std::string()));
  GameWindowState = ItemToText(LoadItem(list, "GameWindowState", std::string()));
  SoundVolume = std::clamp(ItemToInt(LoadItem(list, "SoundVolume", std::string("12"))), 0, 100);
  FirstRun = ItemToBool(LoadItem(list, "FirstRun", std::string("true")));
  GameMode = SaneGameMode(ItemToText(LoadItem(list, "GameMode", std::string("level"))));
  Fullscreen = ItemToBool(LoadItem(list, "Fullscreen", false));
  RenderResolution = std::clamp(ItemToInt(LoadItem(list, "RenderResolution", kDefaultRenderResolution)),
                                kMinBoardResolution, kMaxBoardResolution);
  LastLowRes = SaneLowRes(ItemToInt(LoadItem(list, "LastLowRes", int32_t{0})));
  ShownReviewDialog = ItemToBool(LoadItem(list, "ShownReviewDialog", false));
  RunCount = std::max(ItemToInt(LoadItem(list, "RunCount", int32_t{0})), 0);
  MyWindowManager::WindowBoundsFromString(ItemToText(LoadItem(list, "WindowBounds", std::string())));

  if (RunCount < std::numeric_limits<int32_t>::max()) RunCount += 1;
}

void Save() {
  KeyList list = KeyList::Binary();
  list.AddItem("highscore", HighscoreManager::SaveScores());
  list.AddItem("AchieveList", AchievementManager::GetUnlockedList());
  list.AddItem("LastLevelKey", LastLevelKey);
  list.AddItem("GameWindowState", GameWindowState);
  list.AddItem("SoundVolume", SoundVolume);
  list.AddItem("FirstRun", false);
  list.AddItem("GameMode", GameMode);
  list.AddItem("Fullscreen", Fullscreen);
  list.AddItem("RenderResolution", RenderResolution);
  list.AddItem("LastLowRes", LastLowRes);
  list.AddItem("ShownReviewDialog", ShownReviewDialog);
  list.AddItem("RunCount", RunCount);
  list.AddItem("WindowBounds", MyWindowManager::WindowBoundsString());

  const fs::path file = GetPrefFile(true);
  if (file.empty()) return;
  // Written beside the old file and renamed over it: a failed write leaves
  // the last good preferences in place.
  fw::WriteFileAtomic(file, list.GetData());
}

}  // namespace Preferences
