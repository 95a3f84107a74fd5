// The player's settings, read and set directly by the whole game. They reach
// the disk through Save and SaveSoon; Load gives them their stored values (or
// the defaults) once per launch and hands the stored records to their owners.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

class KeyList;

namespace Preferences {

// Before Load every setting is 0, False or the empty text.
inline int32_t SoundVolume = 0;        // 0 to 100
inline bool FirstRun = false;          // no preferences file was read at this launch
inline std::string GameMode;           // "level" or "shuffle"
inline std::string LastLevelKey;       // level key of the level to play next
inline std::string GameWindowState;    // the saved game, empty when none
inline bool Fullscreen = false;
inline int32_t RunCount = 0;           // launches, this one included
inline int32_t RenderResolution = 0;   // board picture side at the last close
inline int32_t LastLowRes = 0;         // board's reduced rendering size, 0 = none yet
inline bool ShownReviewDialog = false;

// Defaults, and the ranges loaded values are kept within.
inline constexpr int32_t kDefaultSoundVolume = 12;
inline constexpr int32_t kDefaultRenderResolution = 400;
// The smallest board picture, and a side no board of any screen reaches.
inline constexpr int32_t kMinBoardResolution = 400;
inline constexpr int32_t kMaxBoardResolution = 6000;

// The preferences file; empty when its folder is missing (and not to be
// created, or creating it failed). The file itself need not exist.
std::filesystem::path GetPrefFile(bool create);

// A preferences file that exists but cannot be read whole (unreadable,
// empty, cut short or damaged) gives what could be read, and the first Save
// afterwards keeps that file under a backup name before it writes the new
// one; when it cannot be kept, nothing is written. Backups take the first
// free name of "preferences.backup", "preferences.backup.1" ... ".9" and
// never replace one another; a backup that already holds the same content
// is that content's backup. When no name is left, nothing is written.
// Something else under its name (a folder, a pipe, a device) is never read
// and never replaced.
// A read that fails for a passing cause (no descriptor or memory left for a
// moment, an interrupted or timed-out read of a network home) is tried
// again for about a second before the file counts as unreadable.
void Load();

// A preferences file that Load found but could not read whole: not at all
// (not allowed to, an error of the disk, larger than any settings file,
// empty), only in part (cut short or damaged), or not a file at all (a
// folder, a pipe, a device, links that lead round in a circle). The game
// starts without the records it could not read, and the player is told.
struct UnreadFile {
  std::filesystem::path file;
  std::error_code error;  // why, for ReadFailureInPlainWords
  // Some of its records were read (the ones before a cut, say): the game
  // starts with those.
  bool readInPart = false;
  // No save can replace it (not a file, links in a circle): every save
  // fails until the player mends it, and nothing is kept under a backup
  // name. Otherwise the first save keeps it under one (keptUnread).
  bool savesFail = false;
};
// The file of the last Load that could not be read whole; nothing when it
// was read whole, or there was none.
std::optional<UnreadFile> UnreadAtLoad();
// Why a file could not be read, in plain words for the player ("Tessora is
// not allowed to read it").
std::string ReadFailureInPlainWords(const std::error_code& error);

// What became of a write of the preferences file.
struct SaveOutcome {
  bool written = false;
  std::filesystem::path file;  // the preferences file; empty when no settings folder is known
  std::error_code error;       // why it was not written
  // Where files that another game wrote since this one last read or wrote
  // them were kept before this write, also by earlier writes whose outcomes
  // this one carries on; empty when no such file was found.
  std::vector<std::filesystem::path> keptAside;
  // Where the file that Load could not read whole (UnreadAtLoad) was kept
  // before this write replaced it; empty when this write kept none.
  std::filesystem::path keptUnread;
  // Where `file` leads when it is a link (the file the write was for, in a
  // folder of the player's own); empty when it is no link.
  std::filesystem::path linkTarget;
};

// Every write looks, just before its new file takes the old one's place and
// under a short lock beside the file that keeps other games' replacing out
// meanwhile, whether the file on disk still is what this game last read or
// wrote: another game may write it too, whatever lock this game holds (a
// lock of the settings folder may hold on one computer only, or on one path
// to the folder only). A file that is not holds records this game never
// read, and it is kept under a backup name (as a damaged file is) before it
// is replaced. When it cannot be kept, nothing is written.
//
// This game is the only writer of the file on this computer (it holds the
// lock of the settings folder): the write also clears what killed writes of
// the file left beside it. Set until told otherwise.
void SetSoleWriter(bool sole);

// Writes the whole file anew, now, from the settings as they are, on the
// calling thread. It comes after every background write asked for before:
// one that waits is dropped (these settings are newer), one that runs (also
// one just taken up) is waited for, and the outcomes of those not yet taken
// are superseded: this one tells how the file stands, and its keptAside
// carries theirs on, so that no file kept aside goes untold. When the
// newest write that landed, also one waited for here, wrote these same
// bytes and the file is still as it left it, nothing is written again and
// its outcome is given. A failed write keeps the old file and the settings
// in memory. Throws nothing: whatever the write throws (no memory left) is
// a failed outcome like any other.
SaveOutcome Save();
// The same written on a background thread: the settings are taken now, on
// the calling thread, and the disk is not waited for. One write runs at a
// time; a request that finds another still waiting replaces it (the newest
// settings win).
void SaveSoon();
// What a look after the background writes sees, at one moment: the outcome
// of the newest write finished since the last look (taken now), carrying the
// keptAside of the writes that finished before it, and whether a write
// still waits or runs.
struct BackgroundSaves {
  std::optional<SaveOutcome> finished;
  bool pending = false;
};
BackgroundSaves TakeBackgroundSaves();
// Returns once no background write waits or runs.
void WaitForSaves();
// True once a write of the file (direct or in the background, looked after
// or not) has landed since the process started.
bool WrittenInThisRun();
// Why a write failed, in plain words for the player ("the disk is full").
std::string FailureInPlainWords(const std::error_code& error);
// Why no settings folder could be had, where no error of the system tells
// it: neither XDG_CONFIG_HOME nor HOME names a folder, or a link on the way
// (the settings folder, a folder above it, the preferences file) leads to a
// folder that does not exist, which is never made.
// Or every backup name is taken where a file must be kept before it is
// replaced. Or the settings file found is larger than any the game writes,
// or empty, or cut short or damaged.
enum class FolderProblem {
  kHomeNotSet = 1,
  kHomeNotAbsolute,
  kLinkToMissingFolder,
  kNoBackupNameLeft,
  kFileTooLarge,
  kFileEmpty,
  kFileDamaged
};
std::error_code MakeError(FolderProblem problem);

// A stored item is text; a default passes through as it is.
using Item = std::variant<std::string, int32_t, bool>;
Item LoadItem(KeyList& list, const std::string& key, const Item& defaultValue);

// The conversions of a loaded item: text by its decimal value (the empty
// text gives 0) or by the word True; a default number or Boolean unchanged.
int32_t ItemToInt(const Item& item);
bool ItemToBool(const Item& item);
std::string ItemToText(const Item& item);

// Every setting back to its state before Load, as a new process has it.
void ResetState();

}  // namespace Preferences
