// Files and folders: the game's own places on disk and whole-file access.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace fw {

// Replaces the file whole and atomically: a temporary file in the same
// folder, flushed, then renamed over the target, and the folder synced so the
// rename survives a power loss. False (and the old file untouched) when
// anything fails. The first successful write of a run into a folder also
// removes the stale temporaries a killed write left there.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes);

// The temporary beside fileName that a write uses: "." + fileName + ".tmp"
// and digits; IsTemporaryName recognises such names.
std::string TemporaryNameFor(const std::string& fileName);
bool IsTemporaryName(const std::string& name);
// A temporary younger than this may belong to a write still running.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};
// Removes our temporaries in the folder that are at least minimumAge old;
// returns how many went.
int RemoveStaleTemporaries(const std::filesystem::path& folder, std::chrono::seconds minimumAge);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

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
