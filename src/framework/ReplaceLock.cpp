#include "framework/ReplaceLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "framework/Files.h"
#include "framework/TestSeam.h"

namespace fw {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReplaceLockMark = ".tessora-lock";
constexpr std::string_view kBreakingMark = ".breaking";
// The first line of every lock's text.
constexpr std::string_view kHead = "tessora replace lock\n";
// Longer than any lock's text: a longer file is not one.
constexpr std::uintmax_t kMostLockBytes = 512;

TestSeam<ReplaceLock::TestHooks>& Hooks() {
  static auto* seam = new TestSeam<ReplaceLock::TestHooks>;
  return *seam;
}

std::chrono::nanoseconds StaleAge() {
  const std::chrono::milliseconds hooked = Hooks().Get().staleAge;
  if (hooked.count() > 0) return hooked;
  return kStaleReplaceLockAge;
}

std::chrono::nanoseconds WaitLength() {
  const std::chrono::milliseconds hooked = Hooks().Get().wait;
  if (hooked.count() > 0) return hooked;
  return kReplaceLockWait;
}

std::string ThisComputer() {
  std::string hooked = Hooks().Get().hostName;
  if (!hooked.empty()) return hooked;
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "unknown";
  return name;
}

// The kernel's id of this boot of the computer; "-" where it cannot be read.
std::string ThisBoot() {
  std::optional<std::string> id = ReadFileHead("/proc/sys/kernel/random/boot_id", 64);
  if (!id) return "-";
  id->erase(std::remove_if(id->begin(), id->end(), [](char c) { return c == '\n' || c == ' '; }), id->end());
  return id->empty() ? "-" : *id;
}

// The pid namespace this process's numbers belong to, as the kernel names
// it ("pid:[4026531836]"); "-" where it cannot be read, or where /proc is
// not of that namespace (its numbers there would be another process's).
std::string ThisPidNamespace() {
  char target[64] = {};
  if (::readlink("/proc/self", target, sizeof target - 1) < 0 || std::to_string(::getpid()) != target) return "-";
  char name[64] = {};
  const ssize_t n = ::readlink("/proc/self/ns/pid", name, sizeof name - 1);
  if (n <= 0) return "-";
  return std::string(name, static_cast<size_t>(n));
}

// What /proc tells of a process (its stat file): its state (the third
// field) and its count of threads (the 20th), which together tell whether
// it has ended, and when it started, in clock ticks since the boot (the
// 22nd): with its number, that names the process, where the number alone
// may have gone to a process started later. Nothing where the process
// cannot be looked at (gone, or hidden from other users).
struct ProcessSeen {
  char state = 0;
  long threads = 0;
  std::string start;
  // Ended, reaped or not: 'Z' or 'X' with no thread left but the one that
  // waits to be reaped. A process whose first thread has ended while others
  // run shows 'Z' too, and counts them: it runs, and may hold a lock.
  bool Ended() const { return (state == 'Z' || state == 'X') && threads <= 1; }
};
bool AllDigits(const std::string& field) {
  return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}
std::optional<ProcessSeen> LookAtProcess(pid_t pid) {
  const std::optional<std::string> stat = ReadFileHead("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!stat) return std::nullopt;
  // The command's name, in parentheses, may hold anything, spaces and ')'
  // too: the fields after its last closing one are counted from the third.
  const size_t named = stat->rfind(')');
  if (named == std::string::npos) return std::nullopt;
  std::istringstream fields(stat->substr(named + 1));
  ProcessSeen seen;
  std::string field;
  for (int i = 3; i <= 22; ++i) {
    if (!(fields >> field)) return std::nullopt;
    if (i == 3) seen.state = field.size() == 1 ? field[0] : 0;
    if (i == 20) {
      if (!AllDigits(field) || field.size() > 9) return std::nullopt;
      seen.threads = std::stol(field);
    }
  }
  if (!AllDigits(field)) return std::nullopt;
  seen.start = field;
  return seen;
}

std::string StartOf(pid_t pid) {
  const std::optional<ProcessSeen> seen = LookAtProcess(pid);
  return seen ? seen->start : "-";
}

// A lock's text: its first line, the computer, the process, the boot and
// the process's start, and the pid namespace of the process's number.
std::string TextOfThisProcess() {
  const pid_t pid = ::getpid();
  return std::string(kHead) + ThisComputer() + "\n" + std::to_string(pid) + "\n" + ThisBoot() + " " +
         StartOf(pid) + "\n" + ThisPidNamespace() + "\n";
}

// The files that ReplaceLocks of this process hold, or are about to give
// the lock's name to (a file enters before its link(), so that another
// thread never finds a lock naming this process that is in no one's hands
// yet), by device and inode: each is open while it is here, so its inode
// is no other file's. Never destroyed: a write may still run on another
// thread while the statics go at exit.
std::mutex& HeldMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::set<std::pair<dev_t, ino_t>>& HeldFiles() {
  static auto* files = new std::set<std::pair<dev_t, ino_t>>;
  return *files;
}
void Register(dev_t device, ino_t inode) {
  std::lock_guard<std::mutex> lock(HeldMutex());
  HeldFiles().insert({device, inode});
}
void Unregister(dev_t device, ino_t inode) {
  std::lock_guard<std::mutex> lock(HeldMutex());
  HeldFiles().erase({device, inode});
}
bool HeldInThisProcess(const struct stat& file) {
  std::lock_guard<std::mutex> lock(HeldMutex());
  return HeldFiles().count({file.st_dev, file.st_ino}) > 0;
}

struct LockText {
  enum class Kind { kNotOurs, kIncomplete, kComplete } kind = Kind::kNotOurs;
  std::string computer;
  long pid = 0;
  std::string boot;
  std::string start;
  std::string pidNamespace = "-";  // "-" also for a lock of three lines, which does not say
};

LockText ReadLockText(const std::string& text) {
  LockText lock;
  if (text.compare(0, kHead.size(), kHead) != 0) {
    // Empty, or cut short within the first line: a crash's remains.
    if (text.size() < kHead.size() && kHead.compare(0, text.size(), text) == 0)
      lock.kind = LockText::Kind::kIncomplete;
    return lock;
  }
  lock.kind = LockText::Kind::kIncomplete;
  std::vector<std::string> lines;
  size_t at = kHead.size();
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return lock;  // a line cut short
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() < 3 || lines.size() > 4 || lines[0].empty()) return lock;
  if (lines.size() == 4 && lines[3].empty()) return lock;
  const std::string& pid = lines[1];
  if (pid.empty() || pid.size() > 9 || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return lock;
  const size_t space = lines[2].find(' ');
  if (space == std::string::npos || space == 0 || space + 1 == lines[2].size()) return lock;
  lock.computer = lines[0];
  lock.pid = std::stol(pid);
  lock.boot = lines[2].substr(0, space);
  lock.start = lines[2].substr(space + 1);
  if (lines.size() == 4) lock.pidNamespace = lines[3];
  lock.kind = lock.pid > 0 ? LockText::Kind::kComplete : LockText::Kind::kIncomplete;
  return lock;
}

std::chrono::nanoseconds AsDuration(const timespec& t) {
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Sets the file's time to now on the file system's clock and gives the
// time it holds afterwards in at; 0, or the error that stopped it.
int Touch(int fd, timespec& at) {
  const std::chrono::seconds offset = Hooks().Get().fileSystemClockOffset;
  int set = 0;
  if (offset.count() == 0) {
    set = ::futimens(fd, nullptr);
  } else {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += offset.count();
    const timespec both[2] = {now, now};
    set = ::futimens(fd, both);
  }
  struct stat st {};
  if (set != 0 || ::fstat(fd, &st) != 0) return errno;
  at = st.st_mtim;
  return 0;
}

// Why a link() that failed (error) says that this file system gives no
// file a second name: refused outright (EPERM), not done by it (EOPNOTSUPP,
// which is ENOTSUP here, from network and FUSE file systems; ENOSYS from a
// FUSE file system without the call), or its most names for one file
// reached (EMLINK) by the taker's own file, which has one name only.
bool NoSecondNames(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK; }

enum class Look { kGone, kHeld, kStale, kNotOurs, kFailed };

// A lock that only its age can judge, against the file system's clock: one
// as old as kStaleReplaceLockAge, or dated as far ahead, is held by no one.
Look ByAge(const struct stat& seen, const timespec& fileSystemNow) {
  const std::chrono::nanoseconds age = AsDuration(fileSystemNow) - AsDuration(seen.st_mtim);
  const std::chrono::nanoseconds stale = StaleAge();
  return age >= stale || age <= -stale ? Look::kStale : Look::kHeld;
}

// Looks at what stands under the name, a lock's or a breaking name (seen:
// its state then; error: why it could not be looked at, with kFailed).
Look LookAtLock(const fs::path& lock, const timespec& fileSystemNow, struct stat& seen, int& error) {
  const int hooked = Hooks().Get().lookError;
  if (hooked != 0 || ::lstat(lock.c_str(), &seen) != 0) {
    const int why = hooked != 0 ? hooked : errno;
    if (why == ENOENT) return Look::kGone;
    // Not known (a failing disk, a file server that does not answer): no
    // sign that the name gives something not ours, so nothing goes on
    // without the lock.
    error = why;
    return Look::kFailed;
  }
  if (!S_ISREG(seen.st_mode)) return Look::kNotOurs;
  const FileBytes read = ReadRegularFile(lock, kMostLockBytes);
  switch (read.status) {
    case ReadStatus::kMissing: return Look::kGone;
    case ReadStatus::kNotRegular:
    case ReadStatus::kTooLarge: return Look::kNotOurs;
    case ReadStatus::kFailed: return ByAge(seen, fileSystemNow);  // unreadable: another account's, say
    case ReadStatus::kRead: break;
  }
  const LockText text = ReadLockText(read.bytes);
  if (text.kind == LockText::Kind::kNotOurs) return Look::kNotOurs;
  if (text.kind == LockText::Kind::kIncomplete) return ByAge(seen, fileSystemNow);
  // Its process can be looked at only from the same boot of this computer,
  // and only when its number is of this process's own pid namespace (a
  // sandbox's or a container's numbers name other processes here).
  const std::string pidNamespace = ThisPidNamespace();
  if (text.computer != ThisComputer() || text.boot == "-" || text.boot != ThisBoot() || pidNamespace == "-" ||
      text.pidNamespace != pidNamespace)
    return ByAge(seen, fileSystemNow);
  const pid_t pid = static_cast<pid_t>(text.pid);
  // This very process: held only while one of its own ReplaceLocks holds
  // that file (one left behind, however it came back, waits for no one).
  if (pid == ::getpid() && text.start != "-" && text.start == StartOf(pid))
    return HeldInThisProcess(seen) ? Look::kHeld : Look::kStale;
  if (::kill(pid, 0) != 0 && errno == ESRCH) return Look::kStale;
  const std::optional<ProcessSeen> process = LookAtProcess(pid);
  if (!process || text.start == "-") return ByAge(seen, fileSystemNow);
  // Ended, its parent not yet told: gone whatever its parent does.
  if (process->Ended()) return Look::kStale;
  return process->start == text.start ? Look::kHeld : Look::kStale;
}

// The same file in the same state: the same inode, and the same time (a
// holder that renews its lock, or lets it go, sets it anew).
bool SameLock(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Removes what the name gives when it is still the file judged (seen); 0,
// or why it could not be removed (ENOENT: the name gives another file,
// or nothing).
int RemoveIfStill(const fs::path& name, const struct stat& seen) {
  struct stat now {};
  if (::lstat(name.c_str(), &now) != 0) return errno;
  if (!SameLock(now, seen)) return ENOENT;
  return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

// A file of this taker's own beside the file, holding the text of a lock of
// this process, that a lock's name or the breaking name is given to. It is
// among the files this process holds while this object has it, so a name
// of it that another thread of this process meets is held. Its own
// (temporary) name goes with the object; the names it was given stay.
class OwnFile {
 public:
  OwnFile() = default;
  ~OwnFile() {
    if (!name_.empty()) ::unlink(name_.c_str());
    if (fd_ < 0) return;
    if (registered_) Unregister(seen_.st_dev, seen_.st_ino);
    ::close(fd_);
  }
  OwnFile(const OwnFile&) = delete;
  OwnFile& operator=(const OwnFile&) = delete;

  // Makes it beside file; durable: complete on disk before it gets another
  // name. 0, or the error that stopped it (a full disk, a quota, no
  // descriptors left, an I/O error).
  int Make(const fs::path& file, bool durable) {
    fd_ = OpenNewTemporary(file, name_);
    if (fd_ < 0) {
      const int why = errno;
      name_.clear();
      return why;
    }
    if (const int written = WriteAll(fd_, TextOfThisProcess())) return written;
    if ((durable && ::fsync(fd_) != 0) || ::fstat(fd_, &seen_) != 0) return errno;
    Register(seen_.st_dev, seen_.st_ino);
    registered_ = true;
    return 0;
  }
  // Sets its time to now on the file system's clock, given in at; 0, or
  // the error.
  int Touch(timespec& at) const { return fw::Touch(fd_, at); }
  // Gives it the name with link(), which refuses a name that is taken, on
  // network file systems too: 0, or why not. Over a network the answer of
  // link() can be lost: the count of its names tells.
  int GiveName(const fs::path& name) const {
    if (::link(name_.c_str(), name.c_str()) == 0) return 0;
    const int why = errno;
    struct stat names {};
    if (::lstat(name_.c_str(), &names) == 0 && names.st_nlink == 2) return 0;
    return why;
  }
  // The name gives this file.
  bool Named(const fs::path& name) const {
    struct stat named {};
    return ::lstat(name.c_str(), &named) == 0 && named.st_dev == seen_.st_dev && named.st_ino == seen_.st_ino;
  }
  const struct stat& Seen() const { return seen_; }
  // Hands the open file, still among those held, to the caller, and lets
  // its own name go.
  int HandOver() {
    ::unlink(name_.c_str());
    name_.clear();
    registered_ = false;
    return std::exchange(fd_, -1);
  }

 private:
  fs::path name_;
  int fd_ = -1;
  struct stat seen_ {};
  bool registered_ = false;
};

// One try at the breaking name for breaker.
enum class Breaking {
  kHeld,       // it is breaker's
  kInTheWay,   // another game's clearing or let-go holds it, or something not ours stands there
  kTryAgain,   // what stood there was a crash's remains, removed by this try, or it went meanwhile
  kFailed,     // giving the name failed (error): a full disk, a quota, an I/O error
};
Breaking TryBreakingName(const fs::path& breaking, const OwnFile& breaker, int& error) {
  timespec now {};
  if ((error = breaker.Touch(now))) return Breaking::kFailed;
  const int why = breaker.GiveName(breaking);
  if (why == 0) return Breaking::kHeld;
  if (why != EEXIST) {
    error = why;
    return NoSecondNames(why) ? Breaking::kInTheWay : Breaking::kFailed;
  }
  struct stat seen {};
  int lookFailed = 0;
  switch (LookAtLock(breaking, now, seen, lookFailed)) {
    case Look::kGone: return Breaking::kTryAgain;
    case Look::kHeld:
    case Look::kNotOurs: return Breaking::kInTheWay;
    case Look::kFailed: error = lookFailed; return Breaking::kFailed;
    case Look::kStale: break;
  }
  // Left by a game that ended while it held it. Two games that judge the
  // same one stale at the same moment may both remove "it", the second
  // the first one's fresh breaking name, and then clear at once; that asks
  // for a crash inside the short hold of a breaking name and two games
  // meeting its remains within a few system calls, and a lock removed so
  // is seen by its holder at its next renewal.
  const int removed = RemoveIfStill(breaking, seen);
  return removed == 0 || removed == ENOENT ? Breaking::kTryAgain : Breaking::kInTheWay;
}

// Lets the breaking name go: no other game removes it while its holder
// runs and it is young, so it is still breaker's.
void LetBreakingNameGo(const fs::path& breaking, const OwnFile& breaker) {
  if (breaker.Named(breaking)) ::unlink(breaking.c_str());
}

// How a clearing of a stale lock ended.
enum class Cleared {
  kGone,      // removed: the name is free
  kChanged,   // it is no longer the lock judged (taken, renewed or let go since), or it went: looked at anew
  kInTheWay,  // it cannot be removed (another account's in a folder that keeps others' files), or another
              // game holds the breaking name
  kFailed,    // the breaking name could not be made (error)
};

// Clears away the stale lock seen: under the breaking name, which keeps
// every other clearing and let-go out, the lock is judged again and
// removed only when it is still the very file judged stale. Another game
// that cleared it first and took the lock since has a lock of its own
// there, another file, which stays; a holder that renewed its lock since
// the look has given it a new time, and it stays too.
Cleared ClearStale(const fs::path& lock, const fs::path& breaking, const fs::path& file, const struct stat& seen,
                   int& error) {
  OwnFile breaker;
  if ((error = breaker.Make(file, false))) return Cleared::kFailed;
  switch (TryBreakingName(breaking, breaker, error)) {
    case Breaking::kHeld: break;
    case Breaking::kInTheWay: return Cleared::kInTheWay;
    case Breaking::kTryAgain: return Cleared::kChanged;
    case Breaking::kFailed: return Cleared::kFailed;
  }
  if (const std::function<void()> call = Hooks().Get().whileClearing) call();
  Cleared cleared = Cleared::kChanged;
  timespec now {};
  struct stat again {};
  int lookFailed = 0;
  if (breaker.Touch(now) == 0 && LookAtLock(lock, now, again, lookFailed) == Look::kStale && SameLock(again, seen))
    cleared = ::unlink(lock.c_str()) == 0 || errno == ENOENT ? Cleared::kGone : Cleared::kInTheWay;
  LetBreakingNameGo(breaking, breaker);
  return cleared;
}

// Marks a lock's file, through its descriptor, as let go by its holder:
// emptied and dated at the epoch. Whatever name it still has, it is then a
// crash's remains as old as can be, which every taker (a game older than
// this one too, which knows no other mark) clears at once; an empty file
// names no process that could be taken for its holder. The emptying comes
// first: a file that is only dated old still names its live process and
// would be held.
void MarkLetGo(int fd) {
  if (::ftruncate(fd, 0) != 0) return;
  const timespec epoch[2] = {{0, 0}, {0, 0}};
  ::futimens(fd, epoch);
}

// How long a holder that lets go waits for the breaking name, held by a
// clearing for a few system calls, before it leaves its name to the mark.
constexpr std::chrono::seconds kLetGoWait{1};

}  // namespace

std::string ReplaceLockNameFor(const std::string& fileName) {
  return "." + fileName + std::string(kReplaceLockMark);
}

std::string ReplaceLockBreakingNameFor(const std::string& fileName) {
  return ReplaceLockNameFor(fileName) + std::string(kBreakingMark);
}

void ReplaceLock::SetTestHooks(TestHooks hooks) { Hooks().Set(std::move(hooks)); }

std::chrono::nanoseconds ReplaceLock::LongestWait() { return WaitLength(); }

ReplaceLock::Outcome ReplaceLock::Take(const fs::path& file, std::error_code* error,
                                       std::optional<std::chrono::steady_clock::time_point> waitEnds) {
  Release();
  const auto failed = [error](int code) {
    if (error) *error = std::error_code(code, std::generic_category());
    return Outcome::kFailed;
  };
  auto deadline = std::chrono::steady_clock::now() + WaitLength();
  if (waitEnds && *waitEnds < deadline) deadline = *waitEnds;
  // The taker's own file, which the lock's name is given to; its own name
  // goes whatever ends the wait. Failing to make it (a full disk, a quota,
  // no descriptors left, an I/O error) fails the take: a write that went
  // on would replace the file unguarded. Complete on disk before it can be
  // the lock: a power loss leaves no empty lock that looks held.
  OwnFile mine;
  if (const int made = mine.Make(file, true)) return failed(made);
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const fs::path lock = folder / ReplaceLockNameFor(file.filename().string());
  const fs::path breaking = folder / ReplaceLockBreakingNameFor(file.filename().string());
  std::chrono::milliseconds pause{1};
  while (true) {
    // The lock's age starts when it is taken; the time set is also the
    // file system's clock that a lock in the way is judged by.
    timespec now {};
    if (const int touched = mine.Touch(now)) return failed(touched);
    const int why = mine.GiveName(lock);
    if (why == 0) break;
    // Only a file system that gives no file a second name goes on without
    // the lock; no room for the name (ENOSPC, EDQUOT) fails as any write.
    if (why != EEXIST) return NoSecondNames(why) ? Outcome::kNonePossibleHere : failed(why);
    struct stat seen {};
    int lookFailed = 0;
    const Look look = LookAtLock(lock, now, seen, lookFailed);
    if (look == Look::kFailed) return failed(lookFailed);
    if (look == Look::kNotOurs) return Outcome::kNonePossibleHere;
    // A stale lock that cannot be cleared stays in the way as a held one.
    bool inTheWay = look == Look::kHeld;
    if (look == Look::kStale) {
      if (const std::function<void()> call = Hooks().Get().beforeClearing) call();
      int clearFailed = 0;
      const Cleared cleared = ClearStale(lock, breaking, file, seen, clearFailed);
      if (cleared == Cleared::kFailed) return failed(clearFailed);
      inTheWay = cleared == Cleared::kInTheWay;
    }
    const auto after = std::chrono::steady_clock::now();
    if (after >= deadline) return failed(EBUSY);
    // A holder lets go within a look and a rename: asked again soon, then
    // less often. What was cleared or had gone is tried again at once.
    const std::chrono::milliseconds wait = inTheWay ? pause : std::chrono::milliseconds(1);
    std::this_thread::sleep_until(std::min<std::chrono::steady_clock::time_point>(after + wait, deadline));
    if (inTheWay) pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  file_ = file;
  lock_ = lock;
  device_ = mine.Seen().st_dev;
  inode_ = mine.Seen().st_ino;
  fd_ = mine.HandOver();
  if (const std::function<void()> call = Hooks().Get().afterTaking) call();
  return Outcome::kHeld;
}

bool ReplaceLock::NameIsOurs() const {
  struct stat named {};
  return ::lstat(lock_.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_;
}

bool ReplaceLock::Renew() {
  if (fd_ < 0) return false;
  timespec renewed {};
  Touch(fd_, renewed);
  if (NameIsOurs()) return true;
  // Cleared away meanwhile (judged stale by its age): the name may be
  // another game's lock now.
  CloseMarkedLetGo();
  return false;
}

void ReplaceLock::Release() {
  if (fd_ < 0) return;
  // The name is removed under the breaking name, which keeps every
  // clearing out: what NameIsOurs() sees is still there at the unlink,
  // never a third game's lock that took the name in between. Without it
  // (held too long by another game, or no file for it could be made) the
  // name stays, and the mark below makes it stale at once.
  OwnFile breaker;
  if (breaker.Make(file_, false) == 0) {
    const fs::path breaking =
        lock_.parent_path() / ReplaceLockBreakingNameFor(file_.filename().string());
    const auto deadline = std::chrono::steady_clock::now() + kLetGoWait;
    std::chrono::milliseconds pause{1};
    while (true) {
      int error = 0;
      const Breaking got = TryBreakingName(breaking, breaker, error);
      if (got == Breaking::kHeld) {
        if (NameIsOurs()) ::unlink(lock_.c_str());
        LetBreakingNameGo(breaking, breaker);
        break;
      }
      if (got == Breaking::kFailed || std::chrono::steady_clock::now() >= deadline) break;
      if (got == Breaking::kInTheWay) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
      }
    }
  }
  CloseMarkedLetGo();
}

void ReplaceLock::CloseMarkedLetGo() {
  MarkLetGo(fd_);
  Unregister(device_, inode_);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace fw
