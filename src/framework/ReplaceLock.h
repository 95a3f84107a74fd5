// A short lock beside a file, for copies of the game that nothing else
// keeps apart (a settings folder that cannot be locked: a network home
// without locking, two computers sharing one home): a write holds it from
// its look at the file until its new file has taken the file's place, so
// that what the look saw is still there when the file is replaced.
//
// The lock is the file ReplaceLockNameFor(name) beside the file. A taker
// writes a file of its own (its text names the computer, the process, the
// boot and when that process started, and the pid namespace its number
// belongs to), syncs it, and gives it the lock's name with link(), which
// refuses a name that is taken, on network file systems too. The file's
// time is set right before each link(), so a lock's age starts when it is
// taken, and its holder sets it again before each step that can take long
// (Renew).
//
// The lock's name is removed only by a game that holds the breaking name
// beside it (ReplaceLockBreakingNameFor), given with link() to a file of
// that game's own with the same text, and held only for the removal:
// - a game that found the lock stale takes the breaking name, judges the
//   lock again, and removes it only when it is still the very file it
//   judged stale (the same inode, the same time): a lock taken or renewed
//   since is left where it is. Nothing is ever moved aside, so no lock is
//   ever without its name while its holder works;
// - a holder that lets go takes the breaking name, removes the lock's name
//   when it still gives the holder's file, lets the breaking name go, then
//   empties its file and dates it at the epoch through its descriptor.
//   Where the breaking name cannot be had within a second (a game of
//   another computer that stopped while clearing, say) the name is left
//   to that mark: a crash's remains as old as can be, which the next taker
//   clears at once, and never a lock held by a live process.
// While one game holds the breaking name no other removes anything under
// the lock's name, and a link() only fills an empty name, so what it
// judged or found its own stays so until it removes it. A breaking name
// left by a crash is judged as a lock is, and removed when it is still the
// one judged.
//
// A lock in the way (a breaking name too) is judged so:
// - of a process of this computer (the same computer since the same boot,
//   its number of this process's own pid namespace): held while that
//   process runs, however old the lock; stale at once when the process is
//   gone, has ended (all its threads; one whose first thread ended while
//   others run is running) but is not yet reaped, or its number now
//   belongs to a process started later; a lock naming this very process is
//   held only while a ReplaceLock of this process holds that file;
// - of another computer, of another pid namespace or an unknown one, or
//   one whose process cannot be looked at: stale once it is
//   kStaleReplaceLockAge old, or as far ahead, on the file system's own
//   clock (the time of the file this taker has just set there), never this
//   computer's clock;
// - a regular file that is no complete lock (empty or cut short, as a crash
//   or a power loss leaves it, or let go) or cannot be read: a crash's
//   remains, stale by its age as above;
// - anything else (another file, a folder, a link): not ours; it is never
//   touched, and the write goes on without a lock (under the breaking
//   name: the lock cannot be cleared).
// A stale lock is cleared away; one that cannot be (another account's in a
// folder that keeps others' files, or the breaking name held by another
// game) is waited for as a held one. A wait never lasts beyond
// kReplaceLockWait (or the caller's end, when earlier), and every round of
// it pauses.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace fw {

// A lock whose holder cannot be asked is stale after this long without a
// sign of it.
inline constexpr std::chrono::seconds kStaleReplaceLockAge{30};
// The longest a taker waits for a held lock before it gives up (EBUSY).
inline constexpr std::chrono::seconds kReplaceLockWait{60};

// The name of the lock beside fileName: "." + fileName + ".tessora-lock".
std::string ReplaceLockNameFor(const std::string& fileName);
// The breaking name beside it, held by a game that removes the lock's name:
// ReplaceLockNameFor(fileName) + ".breaking".
std::string ReplaceLockBreakingNameFor(const std::string& fileName);

class ReplaceLock {
 public:
  enum class Outcome {
    kHeld,              // this object holds the lock now
    kNonePossibleHere,  // no lock can be made beside the file (no second names on its file system,
                        // something not ours under the lock's name): the write goes on without one
    kFailed,            // another game kept it for the whole wait (EBUSY), or making it failed
                        // (a full disk, no descriptors left, an I/O error: that error)
  };

  ReplaceLock() = default;
  ~ReplaceLock() { Release(); }
  ReplaceLock(const ReplaceLock&) = delete;
  ReplaceLock& operator=(const ReplaceLock&) = delete;

  // Waits until the lock beside file is this object's, at most
  // kReplaceLockWait and never past waitEnds. error: why it failed.
  Outcome Take(const std::filesystem::path& file, std::error_code* error = nullptr,
               std::optional<std::chrono::steady_clock::time_point> waitEnds = std::nullopt);
  bool Held() const { return fd_ >= 0; }
  // The holder is still at work: the lock's time is set anew, so that no
  // one takes it for a crash's remains. False when the lock is no longer
  // this holder's (cleared away meanwhile as stale); it is then let go.
  bool Renew();
  // Lets go of the lock (nothing when none is held).
  void Release();

  // Tests: where a taker stands and what it does, in this process only.
  struct TestHooks {
    // Called when a stale lock has been found, after the look at it and
    // just before its clearing begins (before the breaking name is taken).
    std::function<void()> beforeClearing;
    // Called while a clearing holds the breaking name, before it looks at
    // the lock again.
    std::function<void()> whileClearing;
    // Called when a take has the lock, just before it returns.
    std::function<void()> afterTaking;
    // The error every look at what stands under the lock's name or the
    // breaking name gets in place of lstat()'s answer (0: none), as from a
    // failing disk or a file server that does not answer.
    int lookError = 0;
    // The computer this process names in its locks and counts as its own
    // (empty: the real one), to play several computers on one file system.
    std::string hostName;
    // The time this process sets on its files is this far from its clock,
    // as on a file server whose clock differs.
    std::chrono::seconds fileSystemClockOffset{0};
    // Replaces kStaleReplaceLockAge (zero: not replaced).
    std::chrono::milliseconds staleAge{0};
    // Replaces kReplaceLockWait (zero: not replaced).
    std::chrono::milliseconds wait{0};
  };
  static void SetTestHooks(TestHooks hooks);
  // How long a take waits at most: kReplaceLockWait, or the test hook's.
  static std::chrono::nanoseconds LongestWait();

 private:
  // The lock's name still gives this holder's file.
  bool NameIsOurs() const;
  // Marks the held file as let go (see above) and closes it; the name is
  // left as it is.
  void CloseMarkedLetGo();

  std::filesystem::path file_;  // the file the lock is beside
  std::filesystem::path lock_;
  int fd_ = -1;  // the held lock's file
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace fw
