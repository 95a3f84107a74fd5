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
// field, 'Z' or 'X' once it has ended, reaped or not) and when it started,
// in clock ticks since the boot (the 22nd): with its number, that names
// the process, where the number alone may have gone to a process started
// later. Nothing where the process cannot be looked at (gone, or hidden
// from other users).
struct ProcessSeen {
  char state = 0;
  std::string start;
};
std::optional<ProcessSeen> LookAtProcess(pid_t pid) {
  const std::optional<std::string> stat = ReadFileHead("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!stat) return std::nullopt;
  // The command's name, in parentheses, may hold anything: the fields
  // after its last closing one are counted from the third.
  const size_t named = stat->rfind(')');
  if (named == std::string::npos) return std::nullopt;
  std::istringstream fields(stat->substr(named + 1));
  ProcessSeen seen;
  std::string field;
  for (int i = 3; i <= 22; ++i) {
    if (!(fields >> field)) return std::nullopt;
    if (i == 3) seen.state = field.size() == 1 ? field[0] : 0;
  }
  if (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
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

// Looks at what stands under the lock's name (seen: its state then;
// error: why it could not be looked at, with kFailed).
Look LookAtLock(const fs::path& lock, const timespec& fileSystemNow, struct stat& seen, int& error) {
  if (::lstat(lock.c_str(), &seen) != 0) {
    if (errno == ENOENT) return Look::kGone;
    error = errno;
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
  if (process->state == 'Z' || process->state == 'X') return Look::kStale;
  return process->start == text.start ? Look::kHeld : Look::kStale;
}

// Clears away the stale lock seen. Another game that found it stale too
// may have cleared it and taken the lock since the look, so the name is
// moved to a temporary of this game's own (one step) and what was moved is
// looked at: the stale lock is removed; a lock that is not the one seen
// (another file, or the same one set anew by its holder) goes back under
// its name, never over a lock taken in that moment (its holder then finds
// at its next renewal that it lost it). False when it could not be moved
// (another account's lock in a folder that keeps others' files, say).
bool ClearStale(const fs::path& lock, const fs::path& file, const struct stat& seen) {
  fs::path aside;
  const int fd = OpenNewTemporary(file, aside);
  if (fd < 0) return false;
  ::close(fd);
  if (const std::function<void()> call = Hooks().Get().beforeClearing) call();
  const bool movedAside = ::rename(lock.c_str(), aside.c_str()) == 0;
  if (movedAside) {
    if (const std::function<void()> call = Hooks().Get().whileMovedAside) call();
    struct stat moved {};
    const bool same = ::lstat(aside.c_str(), &moved) == 0 && moved.st_dev == seen.st_dev &&
                      moved.st_ino == seen.st_ino && moved.st_mtim.tv_sec == seen.st_mtim.tv_sec &&
                      moved.st_mtim.tv_nsec == seen.st_mtim.tv_nsec;
    if (!same) RenameNoReplace(aside, lock);
  }
  ::unlink(aside.c_str());
  return movedAside;
}

// Marks a lock's file, through its descriptor, as let go by its holder:
// emptied and dated at the epoch. Whatever name it has, or is given back
// by a game that was clearing it, it is then a crash's remains as old as
// can be, which every taker (a game older than this one too, which knows
// no other mark) clears at once; an empty file names no process that
// could be taken for its holder. The emptying comes first: a file that is
// only dated old still names its live process and would be held.
void MarkLetGo(int fd) {
  if (::ftruncate(fd, 0) != 0) return;
  const timespec epoch[2] = {{0, 0}, {0, 0}};
  ::futimens(fd, epoch);
}

}  // namespace

std::string ReplaceLockNameFor(const std::string& fileName) {
  return "." + fileName + std::string(kReplaceLockMark);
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
  // on would replace the file unguarded.
  fs::path mine;
  int fd = OpenNewTemporary(file, mine);
  if (fd < 0) return failed(errno);
  const fs::path lock = mine.parent_path() / ReplaceLockNameFor(file.filename().string());
  struct stat own {};
  struct Forget {
    const fs::path& name;
    int& fd;
    const struct stat& own;
    bool registered = false;
    ~Forget() {
      ::unlink(name.c_str());
      if (fd < 0) return;
      if (registered) Unregister(own.st_dev, own.st_ino);
      ::close(fd);
    }
  } forget{mine, fd, own};
  // Complete on disk before it can be the lock: a power loss leaves no
  // empty lock that looks held.
  if (const int written = WriteAll(fd, TextOfThisProcess())) return failed(written);
  if (::fsync(fd) != 0 || ::fstat(fd, &own) != 0) return failed(errno);
  Register(own.st_dev, own.st_ino);
  forget.registered = true;
  std::chrono::milliseconds pause{1};
  while (true) {
    // The lock's age starts when it is taken; the time set is also the
    // file system's clock that a lock in the way is judged by.
    timespec now {};
    if (const int touched = Touch(fd, now)) return failed(touched);
    const bool linked = ::link(mine.c_str(), lock.c_str()) == 0;
    const int why = errno;
    struct stat names {};
    // Over a network the answer of link() can be lost: the count of names
    // tells.
    if (linked || (::lstat(mine.c_str(), &names) == 0 && names.st_nlink == 2)) break;
    if (why != EEXIST) return NoSecondNames(why) ? Outcome::kNonePossibleHere : failed(why);
    struct stat seen {};
    int lookFailed = 0;
    const Look look = LookAtLock(lock, now, seen, lookFailed);
    if (look == Look::kFailed) return failed(lookFailed);
    if (look == Look::kNotOurs) return Outcome::kNonePossibleHere;
    // A stale lock that cannot be cleared stays in the way as a held one.
    const bool inTheWay = look == Look::kHeld || (look == Look::kStale && !ClearStale(lock, file, seen));
    const auto after = std::chrono::steady_clock::now();
    if (after >= deadline) return failed(EBUSY);
    // A holder lets go within a look and a rename: asked again soon, then
    // less often. What was cleared or had gone is tried again at once.
    const std::chrono::milliseconds wait = inTheWay ? pause : std::chrono::milliseconds(1);
    std::this_thread::sleep_until(std::min<std::chrono::steady_clock::time_point>(after + wait, deadline));
    if (inTheWay) pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  lock_ = lock;
  device_ = own.st_dev;
  inode_ = own.st_ino;
  forget.registered = false;
  std::swap(fd_, fd);
  return Outcome::kHeld;
}

bool ReplaceLock::NameIsOurs() const {
  // A game clearing a stale lock moves what has the name aside for a
  // moment and puts back what is not the lock it judged: while the lock's
  // file still has a name somewhere, it may come back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (true) {
    struct stat named {}, file {};
    if (::lstat(lock_.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_) return true;
    if (::fstat(fd_, &file) != 0 || file.st_nlink == 0 || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool ReplaceLock::Renew() {
  if (fd_ < 0) return false;
  timespec renewed {};
  Touch(fd_, renewed);
  if (NameIsOurs()) return true;
  // Cleared away meanwhile: the name may be another game's lock now.
  CloseMarkedLetGo();
  return false;
}

void ReplaceLock::Release() {
  if (fd_ < 0) return;
  // The name goes first: a mark seen before would let another game clear
  // the name and take a fresh lock there, which this unlink would remove.
  if (NameIsOurs()) ::unlink(lock_.c_str());
  CloseMarkedLetGo();
}

void ReplaceLock::CloseMarkedLetGo() {
  MarkLetGo(fd_);
  Unregister(device_, inode_);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace fw
