#include "records/Preferences.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

#include "framework/BackgroundWorker.h"
#include "framework/Core.h"
#include "framework/Files.h"
#include "framework/ReplaceLock.h"
#include "puzzle/KeyList.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/MyWindowManager.h"

namespace Preferences {
namespace fs = std::filesystem;

namespace {

const char* const kFileName = "preferences";
// Far beyond the largest file the game writes (every game of the kept
// highscore list, every level solved): a longer one is not read.
constexpr std::uintmax_t kMaxPreferencesFileBytes = std::uintmax_t{64} << 20;

// The file found at launch that could not be read whole (empty when there
// is none): it is kept under the backup name before the first save of the
// run replaces it. damagedUnread: none of it could be read, and the player
// was told (UnreadAtLoad), so the name it is kept under is told too.
fs::path damagedFile;
bool damagedUnread = false;
std::optional<UnreadFile> unreadAtLoad;

// What the preferences file held when this game last read or wrote it: how
// its reading ended and a digest of its bytes. The writers' alone once Load
// has run.
struct FileSeen {
  fw::ReadStatus status = fw::ReadStatus::kMissing;
  std::size_t digest = 0;
  bool operator==(const FileSeen&) const = default;
};
FileSeen Seen(const fw::FileBytes& read) {
  return {read.status, read.status == fw::ReadStatus::kRead ? std::hash<std::string>{}(read.bytes) : 0};
}
FileSeen lastSeen;
std::atomic<bool> soleWriter{true};
std::atomic<bool> writtenInThisRun{false};

// Gives the first free backup name of the preferences file (BackupNameOf:
// "preferences.backup", then "preferences.backup.1" to ".9") to what
// place() puts there. A backup that already holds `bytes`, under any of the
// names, is that content's backup: nothing more is made. made receives the
// new backup's path, empty when the content had one already. Never replaces
// anything; the error when no name is left or place() fails otherwise.
std::error_code UnderBackupName(const fs::path& folder, const std::optional<std::string>& bytes,
                                const std::function<std::error_code(const fs::path& name)>& place, fs::path& made,
                                const std::function<void()>& stillAtWork = [] {}) {
  made.clear();
  const fs::path file = folder / kFileName;
  if (bytes) {
    for (int i = 0; i < fw::kBackupNames; ++i) {
      const fs::path name = fw::BackupNameOf(file, i);
      std::error_code ec;
      if (!fs::is_regular_file(fs::symlink_status(name, ec))) continue;
      // Each backup may be as large as a settings file can be.
      stillAtWork();
      if (fw::ReadFile(name, kMaxPreferencesFileBytes) == bytes) return {};
    }
  }
  const std::error_code placed = fw::PlaceUnderBackupName(file, place, &made);
  if (placed == std::errc::file_exists) return MakeError(FolderProblem::kNoBackupNameLeft);
  return placed;
}

// Keeps the preferences file's content (file: where the links lead) under
// a backup name of the folder: a second name for the same file where the
// file system allows it, else a copy, else the file itself moved aside.
// Nothing when it is gone or no longer a file (a folder cannot be replaced
// by the save anyway), or when a backup holds that content already. made
// receives the new backup, empty when none was made. stillAtWork is called
// before each step that can take long (the readings, the copy).
std::error_code KeepAside(const fs::path& file, const fs::path& folder, fs::path& made,
                          const std::function<void()>& stillAtWork = [] {}) {
  made.clear();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {};
  stillAtWork();
  const std::optional<std::string> bytes = fw::ReadFile(file, kMaxPreferencesFileBytes);
  return UnderBackupName(folder, bytes, [&](const fs::path& name) -> std::error_code {
    std::error_code linked;
    fs::create_hard_link(file, name, linked);
    if (!linked || linked == std::errc::file_exists) return linked;
    std::error_code copied = std::make_error_code(std::errc::io_error);
    stillAtWork();
    if (bytes && fw::WriteNewFile(name, *bytes, &copied)) return {};
    if (copied == std::errc::file_exists) return copied;
    return fw::RenameNoReplace(file, name);
  }, made, stillAtWork);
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

// Why no settings folder can be had where the system's own errors would
// say something else or nothing.
class FolderProblemCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "tessora settings folder"; }
  std::string message(int problem) const override {
    switch (static_cast<FolderProblem>(problem)) {
      case FolderProblem::kHomeNotSet: return "no folder for settings is known (HOME is not set)";
      case FolderProblem::kHomeNotAbsolute:
        return "no folder for settings is known (HOME is a relative path)";
      case FolderProblem::kLinkToMissingFolder: return "a link on the way to it leads to a folder that does not exist";
      case FolderProblem::kNoBackupNameLeft:
        return "the file it would replace holds records it must keep first, and every name for a backup "
               "(preferences.backup to preferences.backup.9) is taken";
      case FolderProblem::kFileTooLarge: return "it is larger than any settings file Tessora writes (64 MB)";
      case FolderProblem::kFileEmpty: return "it is empty";
      case FolderProblem::kFileDamaged: return "it is cut short or damaged";
    }
    return "no folder for settings is known";
  }
};

// A symbolic link along the path (the path itself included) whose target
// is not there.
bool LinkToMissingOnTheWay(const fs::path& path) {
  fs::path at;
  for (const fs::path& part : path) {
    at /= part;
    std::error_code ec;
    if (fs::symlink_status(at, ec).type() != fs::file_type::symlink) continue;
    if (fs::status(at, ec).type() == fs::file_type::not_found) return true;
  }
  return false;
}

// The settings folder and the one it lies in, made when missing if create
// is set; why they are not there otherwise.
std::error_code EnsureFolder(const fs::path& folder, bool create) {
  for (const fs::path& f : {folder.parent_path(), folder}) {
    std::error_code ec;
    const fs::file_status status = fs::status(f, ec);
    if (fs::is_directory(status)) continue;
    // Links that lead round in a circle, on the way or at the end.
    if (ec == std::errc::too_many_symbolic_link_levels) return ec;
    // A file (or anything else) under the folder's name.
    if (fs::exists(status)) return std::make_error_code(std::errc::not_a_directory);
    // The player's link to a folder that is not there (a disk not mounted):
    // nothing is made at the far end of it.
    if (LinkToMissingOnTheWay(f)) return MakeError(FolderProblem::kLinkToMissingFolder);
    if (!create) return std::make_error_code(std::errc::no_such_file_or_directory);
    fs::create_directories(f, ec);
    // Something made meanwhile under the name: a folder (another game's) is
    // as good as ours.
    if (ec && ec != std::errc::file_exists) return ec;
    if (!fs::is_directory(f, ec)) return std::make_error_code(std::errc::not_a_directory);
  }
  return {};
}

// Why fw::ConfigFolder names no folder.
std::error_code NoFolderKnown() {
  const char* home = std::getenv("HOME");
  return MakeError(home && *home ? FolderProblem::kHomeNotAbsolute : FolderProblem::kHomeNotSet);
}

}  // namespace

std::error_code MakeError(FolderProblem problem) {
  // Never destroyed: an outcome may still be worded on another thread while
  // the statics go at exit.
  static const auto* category = new FolderProblemCategory;
  return {static_cast<int>(problem), *category};
}

fs::path GetPrefFile(bool create) {
  const fs::path folder = fw::ConfigFolder();
  if (folder.empty()) return {};
  if (EnsureFolder(folder, create)) return {};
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

namespace {

// Errors of a read that say nothing about the file: the same read may
// succeed a moment later.
bool IsPassing(const std::error_code& error) {
  if (error.category() != std::generic_category() && error.category() != std::system_category()) return false;
  switch (error.value()) {
    case EINTR:
    case EAGAIN:
    case ENOMEM:
    case ENFILE:
    case EMFILE:
    case ENOBUFS:
    case ETIMEDOUT:
    case ESTALE: return true;
    default: return false;
  }
}

// The file's content; a read stopped by a passing error is tried again,
// after pauses that grow to about a second in all.
fw::FileBytes ReadAllowingForPassingErrors(const fs::path& file) {
  fw::FileBytes read = fw::ReadRegularFile(file, kMaxPreferencesFileBytes);
  for (std::chrono::milliseconds pause{16}; read.status == fw::ReadStatus::kFailed && IsPassing(read.error) &&
                                            pause <= std::chrono::milliseconds(512);
       pause *= 2) {
    std::this_thread::sleep_for(pause);
    read = fw::ReadRegularFile(file, kMaxPreferencesFileBytes);
  }
  return read;
}

}  // namespace

std::optional<UnreadFile> UnreadAtLoad() { return unreadAtLoad; }

std::string ReadFailureInPlainWords(const std::error_code& error) {
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
    return "Tessora is not allowed to read it";
  if (error == std::errc::io_error) return "the disk reported an error";
  return FailureInPlainWords(error);
}

void Load() {
  KeyList list;
  list.BinaryFormat = true;
  const fs::path file = GetPrefFile(false);
  // A file that is there but cannot be read whole (unreadable, empty, cut
  // short, damaged) still holds the player's games: it is kept aside at the
  // next save instead of being replaced by defaults.
  // Something else under the name (a folder, a pipe, a device) is no
  // preferences file and is never read. Either way the records that could
  // not be read are out of sight until the file can be read again: the
  // player is told (UnreadAtLoad).
  bool damaged = false;
  lastSeen = {};
  unreadAtLoad.reset();
  std::optional<std::error_code> unreadBecause;
  bool readInPart = false;
  if (!file.empty()) {
    const fw::FileBytes read = ReadAllowingForPassingErrors(file);
    lastSeen = Seen(read);
    if (read.status == fw::ReadStatus::kRead && !read.bytes.empty()) list.AddData(read.bytes);
    damaged = read.status == fw::ReadStatus::kTooLarge || read.status == fw::ReadStatus::kFailed ||
              (read.status == fw::ReadStatus::kRead && (read.bytes.empty() || !list.ParsedWhole()));
    // Complete items before the damage (a cut) are read as they are.
    readInPart = list.ItemCount() > 0;
    if (read.status == fw::ReadStatus::kTooLarge) unreadBecause = MakeError(FolderProblem::kFileTooLarge);
    if (read.status == fw::ReadStatus::kFailed)
      unreadBecause = read.error ? read.error : std::make_error_code(std::errc::io_error);
    if (read.status == fw::ReadStatus::kRead)
      unreadBecause = MakeError(read.bytes.empty() ? FolderProblem::kFileEmpty : FolderProblem::kFileDamaged);
    // Never read and never replaced: every save fails while it stands there.
    if (read.status == fw::ReadStatus::kNotRegular) {
      std::error_code ec;
      unreadAtLoad = UnreadFile{file,
                                std::make_error_code(fs::is_directory(file, ec) ? std::errc::is_a_directory
                                                                                : std::errc::operation_not_supported),
                                false, true};
    }
  }

  if (!HighscoreManager::LoadScores(ItemToText(LoadItem(list, "highscore", std::string())), true)) damaged = true;
  if (!AchievementManager::SetUnlockList(ItemToText(LoadItem(list, "AchieveList", std::string())))) damaged = true;
  if (damaged && unreadBecause) {
    // Links that lead round in a circle are no file a save can replace.
    const bool circle = *unreadBecause == std::errc::too_many_symbolic_link_levels;
    unreadAtLoad = UnreadFile{file, *unreadBecause, readInPart, circle};
  }
  damagedFile = damaged ? file : fs::path();
  damagedUnread = unreadAtLoad.has_value();  // told at start: where it is kept is told too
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

namespace {

// The whole file as the settings are now. Runs on the game's thread: the
// records it reads belong to it.
std::string Serialize() {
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
  return list.GetData();
}

SaveOutcome Fail(SaveOutcome outcome, std::error_code error) {
  outcome.written = false;
  outcome.error = error ? error : std::make_error_code(std::errc::io_error);
  return outcome;
}

// Another game may have written the file (see SetSoleWriter): a file that is
// no longer what this game last read or wrote holds records it never read,
// and it is kept under a backup name before the write replaces it. The
// error when it could not be kept.
std::error_code KeepAnotherGamesFile(const fs::path& file, const fs::path& target, SaveOutcome& outcome,
                                     const std::function<void()>& stillAtWork) {
  const fw::FileBytes read = fw::ReadRegularFile(target, kMaxPreferencesFileBytes);
  // Not known for a moment: not taken for another game's file; this save
  // fails, and the next one looks again.
  if (read.status == fw::ReadStatus::kFailed && IsPassing(read.error)) return read.error;
  const FileSeen now = Seen(read);
  if (now == lastSeen || now.status == fw::ReadStatus::kMissing) return {};
  fs::path kept;
  if (std::error_code ec = KeepAside(target, file.parent_path(), kept, stillAtWork)) return ec;
  lastSeen = now;
  if (!kept.empty()) outcome.keptAside.push_back(kept);
  return {};
}

// Puts the bytes in the preferences file. Runs as a task of the writer
// (below), so one write at a time, in the order of the saves; the damaged
// file of the launch is the writes' alone once Load has run. lockWaitEnds:
// when a wait for the lock beside the file ends at the latest (nothing:
// the lock's own longest wait).
SaveOutcome WriteBytes(const std::string& bytes, std::optional<std::chrono::steady_clock::time_point> lockWaitEnds) {
  SaveOutcome outcome;
  const fs::path folder = fw::ConfigFolder();
  if (folder.empty()) return Fail(outcome, NoFolderKnown());
  outcome.file = folder / kFileName;
  if (std::error_code ec = EnsureFolder(folder, true)) return Fail(outcome, ec);
  const fs::path& file = outcome.file;
  // A preferences file that is a link (settings kept in a folder of their
  // own) stays a link: the content goes to the file it points to. A link
  // that leads nowhere usable (a loop, a device, a pipe) is left alone.
  std::optional<fs::path> target = fw::FollowLinks(file);
  if (!target) return Fail(outcome, std::make_error_code(std::errc::too_many_symbolic_link_levels));
  if (*target != file) outcome.linkTarget = *target;
  std::error_code ec;
  const fs::file_status status = fs::status(*target, ec);
  if (fs::is_directory(status)) return Fail(outcome, std::make_error_code(std::errc::is_a_directory));
  if (fs::exists(status) && !fs::is_regular_file(status))
    return Fail(outcome, std::make_error_code(std::errc::operation_not_supported));
  // Nothing replaces a file that could not be read whole before it is safe.
  if (!damagedFile.empty() && damagedFile == file) {
    fs::path kept;
    if (std::error_code keepError = KeepAside(*target, file.parent_path(), kept)) {
      // A link to a file that can be neither kept nor read: the link itself
      // becomes the backup (its file stays as it is) and a file of our own
      // takes its place.
      if (*target == file || !fs::is_symlink(fs::symlink_status(file, ec))) return Fail(outcome, keepError);
      if (std::error_code moved = UnderBackupName(file.parent_path(), std::nullopt,
                                                  [&](const fs::path& name) { return fw::RenameNoReplace(file, name); },
                                                  kept))
        return Fail(outcome, moved);
      target = file;
      outcome.linkTarget.clear();
    }
    // The player was told at start that it could not be read: now where it is.
    if (damagedUnread) outcome.keptUnread = kept;
    damagedFile.clear();
  }
  // Where this game alone writes the file, what killed writes of it left
  // goes first: on a full disk or under a limit the space they take may be
  // what this write needs.
  if (soleWriter) fw::RemoveStaleTemporariesOf(*target);
  // Written beside the old file and renamed over it: a failed write leaves
  // the last good preferences in place. Another game may write it too, of
  // this computer or another, whatever lock this one holds: what is there is
  // looked at just before the rename, under a lock that keeps that game's
  // rename out until this one's is done.
  fw::ReplaceOptions replace;
  replace.lockOutOtherWriters = true;
  replace.lockWaitEnds = lockWaitEnds;
  replace.beforeReplace = [&](const std::function<void()>& stillAtWork) {
    return KeepAnotherGamesFile(file, *target, outcome, stillAtWork);
  };
  if (!fw::WriteFileAtomic(*target, bytes, &ec, replace)) {
    // The file's own folder is there: a link led elsewhere.
    if (ec == std::errc::no_such_file_or_directory && *target != file)
      ec = MakeError(FolderProblem::kLinkToMissingFolder);
    return Fail(outcome, ec);
  }
  lastSeen = {fw::ReadStatus::kRead, std::hash<std::string>{}(bytes)};
  outcome.written = true;
  return outcome;
}

// Which file a path leads to and its state: device, inode, size and time of
// the last change. A write or an edit of the file changes it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec changed{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};
std::optional<FileIdentity> IdentifyFile(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_ctim};
}

// The newest write that landed, with what the file was just after it: a
// save of the same bytes while the file is still that one need not write
// again. Touched by the writes only; never destroyed, as the writer's thread
// may write while the statics go at exit.
struct Landed {
  std::string bytes;
  fs::path file;
  std::optional<FileIdentity> identity;
};
Landed& LastLanded() {
  static auto* landed = new Landed;
  return *landed;
}

// The file is still the one the newest write left, holding these bytes.
std::optional<SaveOutcome> AlreadyOnDisk(const std::string& bytes) {
  const Landed& landed = LastLanded();
  if (!landed.identity || landed.bytes != bytes) return std::nullopt;
  const fs::path folder = fw::ConfigFolder();
  if (folder.empty() || folder / kFileName != landed.file || IdentifyFile(landed.file) != landed.identity)
    return std::nullopt;
  SaveOutcome outcome;
  outcome.written = true;
  outcome.file = landed.file;
  return outcome;
}

// One write, noted when it landed.
SaveOutcome Write(const std::string& bytes,
                  std::optional<std::chrono::steady_clock::time_point> lockWaitEnds = std::nullopt) {
  SaveOutcome outcome = WriteBytes(bytes, lockWaitEnds);
  Landed& landed = LastLanded();
  if (outcome.written) {
    writtenInThisRun = true;
    landed.bytes = bytes;
    landed.file = outcome.file;
    landed.identity = IdentifyFile(outcome.file);
  } else {
    landed = Landed{};
  }
  return outcome;
}

// Every write of the preferences file is a task of this worker under one
// key, the background ones on its thread and a direct Save on the caller's:
// one at a time, in the order they were asked for. What waits when the
// program ends is written as the worker goes at exit; the statics the
// writes touch are made before it (damagedFile) or never destroyed.
const char* const kWriteKey = "preferences";

fw::BackgroundWorker<SaveOutcome>& TheWriter() {
  static fw::BackgroundWorker<SaveOutcome> writer("preferences");
  return writer;
}

}  // namespace

namespace {

using Writer = fw::BackgroundWorker<SaveOutcome>;

// A write that threw: a failed write, with the error it carried where it
// carried one.
SaveOutcome FailedBy(const std::exception_ptr& thrown) {
  SaveOutcome failed;
  try {
    std::rethrow_exception(thrown);
  } catch (const std::system_error& error) {
    failed.error = error.code();
  } catch (const std::bad_alloc&) {
    failed.error = std::make_error_code(std::errc::not_enough_memory);
  } catch (...) {
    failed.error = std::make_error_code(std::errc::state_not_recoverable);
  }
  if (!failed.error) failed.error = std::make_error_code(std::errc::io_error);
  try {
    if (const fs::path folder = fw::ConfigFolder(); !folder.empty()) failed.file = folder / kFileName;
  } catch (...) {
  }
  return failed;
}

SaveOutcome OutcomeOf(const Writer::Ended& end) {
  if (end.outcome) return *end.outcome;
  return FailedBy(end.failure);
}

// The news that earlier writes carry for the player and that a later
// outcome passes on: where they kept another game's file. (A failure that a
// later write mended is no longer news: the later outcome tells how the
// file stands.)
void CarryNews(const std::vector<Writer::Ended>& earlier, SaveOutcome& later) {
  std::vector<fs::path> kept;
  for (const Writer::Ended& end : earlier) {
    if (!end.outcome) continue;
    kept.insert(kept.end(), end.outcome->keptAside.begin(), end.outcome->keptAside.end());
    // Only the first write of a run keeps the unread file.
    if (!end.outcome->keptUnread.empty()) later.keptUnread = end.outcome->keptUnread;
  }
  later.keptAside.insert(later.keptAside.begin(), kept.begin(), kept.end());
}

}  // namespace

SaveOutcome Save() {
  try {
    // A background write that runs may wait for the lock beside the file
    // too (it began earlier, so its wait ends earlier): this save, that
    // wait included, waits for another game's lock one longest wait at most.
    const auto lockWaitEnds = std::chrono::steady_clock::now() + fw::ReplaceLock::LongestWait();
    const std::string bytes = Serialize();
    Writer::RanHere ran = TheWriter().RunHere(kWriteKey, [&] {
      // A background write of these same bytes that was running (RunHere
      // has waited for it) or landed before: its outcome stands, nothing is
      // written twice.
      if (std::optional<SaveOutcome> landed = AlreadyOnDisk(bytes)) return *landed;
      return Write(bytes, lockWaitEnds);
    });
    // This outcome tells how the file stands now, and what the background
    // writes it supersedes kept aside.
    CarryNews(ran.superseded, ran.outcome);
    return std::move(ran.outcome);
  } catch (...) {
    // Told like any failed save. The ends of the background writes it
    // would have superseded are still kept: their news goes with it.
    SaveOutcome failed = FailedBy(std::current_exception());
    try {
      Writer::KeyState state = TheWriter().Take(kWriteKey);
      CarryNews(state.finished, failed);
    } catch (...) {
    }
    return failed;
  }
}

void SaveSoon() {
  TheWriter().Add(kWriteKey, [bytes = Serialize()] { return Write(bytes); }, fw::BackgroundWorkerBase::Queue::kReplace);
}

BackgroundSaves TakeBackgroundSaves() {
  Writer::KeyState state = TheWriter().Take(kWriteKey);
  BackgroundSaves saves;
  // The newest end tells how the file stands now, with the news of the
  // ones before it.
  if (!state.finished.empty()) {
    SaveOutcome newest = OutcomeOf(state.finished.back());
    state.finished.pop_back();
    CarryNews(state.finished, newest);
    saves.finished = std::move(newest);
  }
  saves.pending = state.pending;
  return saves;
}

void WaitForSaves() { TheWriter().WaitFor(kWriteKey); }

bool WrittenInThisRun() { return writtenInThisRun; }

std::string FailureInPlainWords(const std::error_code& error) {
  if (error.category() == MakeError(FolderProblem::kHomeNotSet).category()) return error.message();
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    switch (error.value()) {
      case ENOSPC: return "the disk is full";
      case EDQUOT: return "your disk quota is used up";
      case EROFS: return "the disk is read-only";
      case EACCES:
      case EPERM: return "Tessora is not allowed to write there";
      case ENOTDIR: return "a file stands where its folder should be";
      case EEXIST: return "every name it tried for a temporary file was taken";
      case EBUSY: return "another Tessora game kept it busy";
      case EFBIG: return "the file would be larger than this system allows";
      case EISDIR: return "a folder stands where the file should be";
      case ELOOP: return "its links lead round in a circle";
      case EOPNOTSUPP: return "something other than a file stands in its place";
      case ENOENT: return "its folder does not exist";
      case EIO: return "the disk reported an error";
      default: break;
    }
  }
  std::string words = error.message();
  if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

void SetSoleWriter(bool sole) { soleWriter = sole; }

void ResetState() {
  WaitForSaves();
  // Takes the outcomes not yet taken along.
  TheWriter().RunHere(kWriteKey, [] {
    LastLanded() = Landed{};
    soleWriter = true;
    writtenInThisRun = false;
    lastSeen = {};
    damagedFile.clear();
    damagedUnread = false;
    return SaveOutcome();
  });
  unreadAtLoad.reset();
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
