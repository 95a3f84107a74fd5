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
const char* const kBackupName = "preferences.backup";
// Far beyond the largest file the game writes (every game of the kept
// highscore list, every level solved): a longer one is not read.
constexpr std::uintmax_t kMaxPreferencesFileBytes = std::uintmax_t{64} << 20;

// The file found at launch that could not be read whole (empty when there
// is none): it is kept under the backup name before the first save of the
// run replaces it.
fs::path damagedFile;

// Keeps the preferences file's content (file: where the links lead) as the
// backup (replacing an older one). A second name for the same file where
// the file system allows it, else a copy, else the file itself moved aside.
// True when the old content is safe or there is none to keep.
bool KeepAside(const fs::path& file, const fs::path& backup) {
  std::error_code ec;
  // Gone or no longer a file (a folder cannot be replaced by the save anyway).
  if (!fs::is_regular_file(file, ec)) return true;
  const fs::path tmp = backup.parent_path() / fw::TemporaryNameFor(kBackupName);
  fs::create_hard_link(file, tmp, ec);
  if (!ec) {
    fs::rename(tmp, backup, ec);
    if (!ec) return true;
    fs::remove(tmp, ec);
  }
  if (std::optional<std::string> bytes = fw::ReadFile(file, kMaxPreferencesFileBytes)) {
    if (fw::WriteFileAtomic(backup, *bytes)) return true;
  }
  fs::rename(file, backup, ec);
  return !ec;
}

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
  // A file that is there but cannot be read whole (unreadable, empty, cut
  // short, damaged) still holds the player's games: it is kept aside at the
  // next save instead of being replaced by defaults.
  // Something else under the name (a folder, a pipe, a device) is no
  // preferences file and is never read.
  bool damaged = false;
  if (!file.empty()) {
    const fw::FileBytes read = fw::ReadRegularFile(file, kMaxPreferencesFileBytes);
    if (read.status == fw::ReadStatus::kRead && !read.bytes.empty()) list.AddData(read.bytes);
    damaged = read.status == fw::ReadStatus::kTooLarge || read.status == fw::ReadStatus::kFailed ||
              (read.status == fw::ReadStatus::kRead && (read.bytes.empty() || !list.ParsedWhole()));
  }

  if (!HighscoreManager::LoadScores(ItemToText(LoadItem(list, "highscore", std::string())), true)) damaged = true;
  if (!AchievementManager::SetUnlockList(ItemToText(LoadItem(list, "AchieveList", std::string())))) damaged = true;
  damagedFile = damaged ? file : fs::path();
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
  // A preferences file that is a link (settings kept in a folder of their
  // own) stays a link: the content goes to the file it points to. A link
  // that leads nowhere usable (a loop, a device, a pipe) is left alone.
  std::optional<fs::path> target = fw::FollowLinks(file);
  if (!target) return;
  std::error_code ec;
  const fs::file_status status = fs::status(*target, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) return;
  // Nothing replaces a file that could not be read whole before it is safe.
  if (!damagedFile.empty() && damagedFile == file) {
    const fs::path backup = file.parent_path() / kBackupName;
    if (!KeepAside(*target, backup)) {
      // A link to a file that can be neither kept nor read: the link itself
      // becomes the backup (its file stays as it is) and a file of our own
      // takes its place.
      if (*target == file || !fs::is_symlink(fs::symlink_status(file, ec))) return;
      fs::rename(file, backup, ec);
      if (ec) return;
      target = file;
    }
    damagedFile.clear();
  }
  // Written beside the old file and renamed over it: a failed write leaves
  // the last good preferences in place.
  fw::WriteFileAtomic(*target, list.GetData());
}

void ResetState() {
  SoundVolume = 0;
  FirstRun = false;
  GameMode.clear();
  LastLevelKey.clear();
  GameWindowState.clear();
  Fullscreen = false;
  RunCount = 0;
  RenderResolution = 0;
  LastLowRes = 0;
  ShownReviewDialog = false;
}

}  // namespace Preferences
