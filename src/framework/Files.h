// Files and folders: the game's own places on disk and whole-file access.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace fw {

// Replaces the file whole and atomically: a temporary file in the same
// folder, flushed, then renamed over the target, and the folder synced so the
// rename survives a power loss. False (and the old file untouched, no
// temporary left) when anything fails; a temporary's name that is taken is
// no failure, another is tried. error, when given, receives why a write
// failed (the system's error of the failed step).
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes, std::error_code* error = nullptr);

// How a write replaces a file that other programs may replace too.
struct ReplaceOptions {
  // Runs once the new content is on disk, just before it takes the file's
  // place (under the lock below when one is asked for): an error leaves the
  // file as it is, and the write fails with that error. stillAtWork renews
  // the lock: a look that takes long (a copy with its syncs) calls it before
  // each such step.
  std::function<std::error_code(const std::function<void()>& stillAtWork)> beforeReplace;
  // Other copies of the game may replace the same file at the same moment
  // (no lock of the folder keeps them out): from before beforeReplace until
  // the new file has taken the file's place, the short lock beside the file
  // of ReplaceLock.h keeps their replacing out, so that what beforeReplace
  // saw is still there when the file is replaced. A holder that finds it
  // lost the lock (cleared away as stale while it took long) takes it again
  // and looks again. Where no such lock can be made (no second names on
  // the file system, something not ours under the lock's name), the write
  // goes on without it; where making it fails (a full disk, an I/O error),
  // the write fails with that error; where another game keeps it for the
  // whole wait, the write fails with EBUSY.
  bool lockOutOtherWriters = false;
  // When the wait for that lock ends at the latest, for each time it is
  // taken (nothing: kReplaceLockWait after each take begins; a take never
  // waits longer than that either).
  std::optional<std::chrono::steady_clock::time_point> lockWaitEnds;
};
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes, std::error_code* error,
                     const ReplaceOptions& options);

// Writes a new file whole (a temporary first, as WriteFileAtomic) under a
// name that must be free: never replaces anything, fails with EEXIST when
// something is there.
bool WriteNewFile(const std::filesystem::path& path, const std::string& bytes, std::error_code* error = nullptr);

// Renames from to `to` unless something already has that name (then
// EEXIST, and both stay as they are). Where the file system cannot refuse
// to replace by itself, a second name is made with link() first; for a
// folder there, a look just before the rename stands in.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Testing hook that makes the disk slow: each sync of WriteFileAtomic (of
// the file, then of its folder) is held this long, for writes of the file
// named fileName only when that is not empty. A zero duration ends it. The
// program takes its first value from the environment:
// TESSORA_TEST_SYNC_DELAY_MS and TESSORA_TEST_SYNC_DELAY_FILE.
void SetSyncDelayForTesting(std::chrono::milliseconds delay, const std::string& fileName = {});

// What the path names once the symbolic links it ends in are followed
// (relative targets taken from the link's folder); the path itself when it
// is no link, also when nothing is there. Nothing for a loop of links or an
// unreadable link. The target need not exist.
std::optional<std::filesystem::path> FollowLinks(const std::filesystem::path& path);

// The temporary beside fileName that a write uses: "." + fileName +
// ".tessora-tmp" and digits (random ones, so each call may give another
// name). TemporaryOwner gives the name of the file a temporary of that form
// is for ("preferences" for ".preferences.tessora-tmp42"), nothing for any
// other name; IsTemporaryName tells whether there is one.
std::string TemporaryNameFor(const std::string& fileName);
std::optional<std::string> TemporaryOwner(const std::string& name);
inline bool IsTemporaryName(const std::string& name) { return TemporaryOwner(name).has_value(); }
// How many names a write tries for its temporary: a name that is taken (a
// write of another thread or game, a temporary a killed write left) is
// never written over; the next name is tried.
inline constexpr int kTemporaryNameTries = 16;
// A new temporary beside file (a name TemporaryNameFor gives, never one
// that is taken), made and opened for writing; -1 with errno when none
// could be made.
int OpenNewTemporary(const std::filesystem::path& file, std::filesystem::path& temporary);
// Writes all the bytes to fd from where it stands; 0, or the error that
// stopped it.
int WriteAll(int fd, std::string_view bytes);
// Tests: the names TemporaryNameFor gives, one per call, in place of the
// random ones; an empty function restores those.
void SetTemporaryNamesForTesting(std::function<std::string(const std::string& fileName)> names);
// A temporary younger than this may belong to a write still running.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};
// Removes the temporaries that killed writes of this file left beside it:
// only names of the exact form TemporaryNameFor gives for the file's own
// name, only regular files, only those at least minimumAge old. Nothing
// else in the folder is touched, whatever its name. For a writer that
// alone writes the file (it holds the lock that keeps other copies of the
// game out), so that no temporary of a write still running can go. The
// folder is read once per run, at the first call for a file in it; later
// calls remove what that reading found for their file. Returns how many
// went.
int RemoveStaleTemporariesOf(const std::filesystem::path& file, std::chrono::seconds minimumAge = kStaleTemporaryAge);
// Tests: forget which folders were read, as a new run would.
void ForgetSweptFoldersForTesting();

// The names a file kept aside takes beside `file`, the first free one:
// "<name>.backup", then "<name>.backup.1" to ".9".
inline constexpr int kBackupNames = 10;
std::filesystem::path BackupNameOf(const std::filesystem::path& file, int index);
// Gives the first free backup name of `file` to what place() puts there;
// place() answers EEXIST when the name was taken meanwhile, and the next
// is tried. Never replaces anything: EEXIST when every name is taken,
// place()'s error when it fails otherwise. made receives the name taken.
std::error_code PlaceUnderBackupName(const std::filesystem::path& file,
                                     const std::function<std::error_code(const std::filesystem::path& name)>& place,
                                     std::filesystem::path* made = nullptr);

// How reading a file from outside the program ended.
enum class ReadStatus { kRead, kMissing, kNotRegular, kTooLarge, kFailed };
struct FileBytes {
  ReadStatus status = ReadStatus::kFailed;
  std::string bytes;      // the content when status is kRead
  std::error_code error;  // the system's error that stopped it when status is kFailed
};

// The whole content of a regular file (or of one a link points to), never
// more than maxBytes. Devices, pipes, sockets and folders are refused
// without a read and without waiting for a writer; a file longer than
// maxBytes, or one that grows past it while it is read, is refused after at
// most maxBytes + 1 bytes.
FileBytes ReadRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// The bound of readers that have no smaller one of their own.
inline constexpr std::uintmax_t kDefaultMaxFileBytes = std::uintmax_t{64} << 20;

// ReadRegularFile's content, or nothing when it was not read.
std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                    std::uintmax_t maxBytes = kDefaultMaxFileBytes);

// The first bytes (at most `most`) of a regular file; nothing for anything
// else, as ReadRegularFile.
std::optional<std::string> ReadFileHead(const std::filesystem::path& path, std::size_t most);

// $XDG_CONFIG_HOME/<app id> (default ~/.config/<app id>); empty when neither
// XDG_CONFIG_HOME nor HOME gives an absolute folder.
std::filesystem::path ConfigFolder();
// $XDG_CACHE_HOME/<app id> (default ~/.cache/<app id>); empty likewise.
std::filesystem::path CacheFolder();

// The running program's file.
std::filesystem::path ExecutableFile();
// "Resources" beside the executable's parent folder (bin/../Resources), in the
// build tree and in the installed tree alike. Tests that need another folder
// call SetResourcesFolder.
std::filesystem::path ResourcesFolder();
void SetResourcesFolder(std::filesystem::path folder);  // empty restores

}  // namespace fw
