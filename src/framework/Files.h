// Files and folders: the game's own places on disk and whole-file access.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace fw {

// Replaces the file whole and atomically: a temporary file in the same
// folder, flushed, then renamed over the target, and the folder synced so the
// rename survives a power loss. False (and the old file untouched, no
// temporary left) when anything fails; a temporary's name that is taken is
// no failure, another is tried. The first write of a run that can make its
// temporary in a folder also removes the stale temporaries a killed write
// left there, before it writes. error, when given, receives why a write
// failed (the system's error of the failed step).
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes, std::error_code* error = nullptr);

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

// The temporary beside fileName that a write uses: "." + fileName + ".tmp"
// and digits (random ones, so each call may give another name);
// IsTemporaryName recognises such names.
std::string TemporaryNameFor(const std::string& fileName);
bool IsTemporaryName(const std::string& name);
// How many names a write tries for its temporary: a name that is taken (a
// write of another thread or game, a temporary a killed write left) is
// never written over; the next name is tried.
inline constexpr int kTemporaryNameTries = 16;
// Tests: the names TemporaryNameFor gives, one per call, in place of the
// random ones; an empty function restores those.
void SetTemporaryNamesForTesting(std::function<std::string(const std::string& fileName)> names);
// A temporary younger than this may belong to a write still running.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};
// Removes our temporaries in the folder that are at least minimumAge old;
// returns how many went.
int RemoveStaleTemporaries(const std::filesystem::path& folder, std::chrono::seconds minimumAge);

// How reading a file from outside the program ended.
enum class ReadStatus { kRead, kMissing, kNotRegular, kTooLarge, kFailed };
struct FileBytes {
  ReadStatus status = ReadStatus::kFailed;
  std::string bytes;  // the content when status is kRead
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
