// An exclusive lock on a folder that one holder at a time keeps, through
// two files in it: "lock.playing", held while the holder runs, and "lock",
// held until its last writes into the folder are done. A holder that begins
// to leave lets go of the first and keeps the second, so that a new taker
// knows to wait for it, however long its writes take, instead of giving up.
// The locks are advisory (only programs that ask for them are kept out) and
// the system drops them when their process ends in any way, so a crash
// leaves no stale lock behind. Programs started by the holder do not
// inherit them.
//
// Where the folder itself cannot be locked (its file system has no locking,
// a read-only folder without lock files), the lock is taken in a folder of
// the user's runtime folder ($XDG_RUNTIME_DIR, local and private to the
// user) named after the folder's real path; that keeps out the programs of
// this computer only.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace fw {

class FolderLock {
 public:
  enum class Outcome {
    kLocked,  // this object holds the lock now
    kBusy,    // another holder kept it for the whole wait
    kFailed,  // no lock can be had: no such folder, or neither it nor a runtime folder can be locked
  };
  // Where the held lock lies.
  enum class Place { kNone, kFolder, kRuntimeFolder };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Locks the folder, which must exist; the lock files are made when
  // missing, and anything else than a regular file in their places (a
  // folder, a link, a pipe) is moved aside first, to the first free name of
  // "<name>.backup", "<name>.backup.1" ... ".9" (a backup is never
  // replaced). Two starts at once never both hold the lock: they look at
  // and change the places one at a time (a lock on the folder itself), and
  // where the folder cannot be locked so, a lock file one start moved aside
  // is put back and the other looks at both names again before it counts
  // as the holder. While
  // another holder runs, asks again until wait has passed; a holder that is
  // leaving is waited for until it lets go. A second object of the same
  // process counts as another holder.
  Outcome Lock(const std::filesystem::path& folder, std::chrono::milliseconds wait = {});
  // The holder begins to leave: it keeps the lock for its last writes, and a
  // Lock that comes from now on waits for Unlock instead of giving up.
  void BeginLeaving();
  // Releases the lock (the lock files stay). Nothing when none is held.
  void Unlock();
  bool Held() const { return lockFd_ >= 0; }
  Place HeldIn() const { return Held() ? place_ : Place::kNone; }

  // The folder of the runtime folder that stands in for `folder` (made,
  // private to the user); empty when there is no usable runtime folder.
  static std::filesystem::path RuntimeFolderFor(const std::filesystem::path& folder);

  static constexpr const char* kFileName = "lock";
  static constexpr const char* kPlayingFileName = "lock.playing";
  // Testing hook: lock files in the folder this environment variable names
  // cannot be locked, as on a file system without locking.
  static constexpr const char* kNoLockingTestVariable = "TESSORA_TEST_NO_LOCKING_IN";

  // Tests: a call just before a start moves something aside (to hold it
  // there while another start comes), and starts that do not keep each
  // other out of the lock files' places (as where the folder itself cannot
  // be locked).
  struct TestHooks {
    std::function<void(const std::filesystem::path& place)> beforeMoveAside;
    bool withoutPlaceGuard = false;
  };
  static void SetTestHooks(TestHooks hooks);

 private:
  int playingFd_ = -1;
  int lockFd_ = -1;
  Place place_ = Place::kNone;
};

}  // namespace fw
