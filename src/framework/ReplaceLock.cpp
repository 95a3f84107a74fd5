#include "framework/ReplaceLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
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

// When a process started, in clock ticks since the boot (the 22nd field of
// its stat file): with its number, it names the process, where the number
// alone may have gone to a process started later. "-" where the process
// cannot be looked at (gone, or hidden from other users).
std::string StartOf(pid_t pid) {
  const std::optional<std::string> stat = ReadFileHead("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!stat) return "-";
  // The command's name, in parentheses, may hold anything: the fields
  // after its last closing one are counted from the third.
  const size_t named = stat->rfind(')');
  if (named == std::string::npos) return "-";
  std::istringstream fields(stat->substr(named + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return "-";
  if (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "-";
  return field;
}

// A lock's text: its first line, the computer, the process, and the boot
// and the process's start.
std::string TextOfThisProcess() {
  const pid_t pid = ::getpid();
  return std::string(kHead) + ThisComputer() + "\n" + std::to_string(pid) + "\n" + ThisBoot() + " " +
         StartOf(pid) + "\n";
}

struct LockText {
  enum class Kind { kNotOurs, kIncomplete, kComplete } kind = Kind::kNotOurs;
  std::string computer;
  long pid = 0;
  std::string boot;
  std::string start;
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
  if (lines.size() != 3 || lines[0].empty()) return lock;
  const std::string& pid = lines[1];
  if (pid.empty() || pid.size() > 9 || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return lock;
  const size_t space = lines[2].find(' ');
  if (space == std::string::npos || space == 0 || space + 1 == lines[2].size()) return lock;
  lock.computer = lines[0];
  lock.pid = std::stol(pid);
  lock.boot = lines[2].substr(0, space);
  lock.start = lines[2].substr(space + 1);
  lock.kind = lock.pid > 0 ? LockText::Kind::kComplete : LockText::Kind::kIncomplete;
  return lock;
}

std::chrono::nanoseconds AsDuration(const timespec& t) {
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Sets the file's time to now on the file system's clock; the time it
// holds afterwards, nothing when it cannot be set.
std::optional<timespec> Touch(int fd) {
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
  if (set != 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  return st.st_mtim;
}

enum class Look { kGone, kHeld, kStale, kNotOurs };

// A lock that only its age can judge, against the file system's clock: one
// as old as kStaleReplaceLockAge, or dated as far ahead, is held by no one.
Look ByAge(const struct stat& seen, const timespec& fileSystemNow) {
  const std::chrono::nanoseconds age = AsDuration(fileSystemNow) - AsDuration(seen.st_mtim);
  const std::chrono::nanoseconds stale = StaleAge();
  return age >= stale || age <= -stale ? Look::kStale : Look::kHeld;
}

// Looks at what stands under the lock's name (seen: its state then).
Look LookAtLock(const fs::path& lock, const timespec& fileSystemNow, struct stat& seen) {
  if (::lstat(lock.c_str(), &seen) != 0) return errno == ENOENT ? Look::kGone : Look::kNotOurs;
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
  const std::string boot = ThisBoot();
  if (text.computer == ThisComputer() && text.boot != "-" && text.boot == boot) {
    const pid_t pid = static_cast<pid_t>(text.pid);
    if (::kill(pid, 0) != 0 && errno == ESRCH) return Look::kStale;
    const std::string start = StartOf(pid);
    if (start != "-" && text.start != "-") return start == text.start ? Look::kHeld : Look::kStale;
  }
  return ByAge(seen, fileSystemNow);
}

// Clears away the stale lock seen. Another game that found it stale too
// may have cleared it and taken the lock since the look, so the name is
// moved to a temporary of this game's own (one step) and what was moved is
// looked at: the stale lock is removed; a lock that is not the one seen
// (another file, or the same one set anew by its holder) goes back under
// its name, never over a lock taken in that moment (its holder then finds
// at its next renewal that it lost it).
void ClearStale(const fs::path& lock, const fs::path& file, const struct stat& seen) {
  fs::path aside;
  const int fd = OpenNewTemporary(file, aside);
  if (fd < 0) return;
  ::close(fd);
  if (const std::function<void()> call = Hooks().Get().beforeClearing) call();
  if (::rename(lock.c_str(), aside.c_str()) == 0) {
    if (const std::function<void()> call = Hooks().Get().whileMovedAside) call();
    struct stat moved {};
    const bool same = ::lstat(aside.c_str(), &moved) == 0 && moved.st_dev == seen.st_dev &&
                      moved.st_ino == seen.st_ino && moved.st_mtim.tv_sec == seen.st_mtim.tv_sec &&
                      moved.st_mtim.tv_nsec == seen.st_mtim.tv_nsec;
    if (!same) RenameNoReplace(aside, lock);
  }
  ::unlink(aside.c_str());
}

}  // namespace

std::string ReplaceLockNameFor(const std::string& fileName) {
  return "." + fileName + std::string(kReplaceLockMark);
}

void ReplaceLock::SetTestHooks(TestHooks hooks) { Hooks().Set(std::move(hooks)); }

ReplaceLock::Outcome ReplaceLock::Take(const fs::path& file, std::error_code* error) {
  Release();
  // The taker's own file, which the lock's name is given to; its own name
  // goes whatever ends the wait.
  fs::path mine;
  int fd = OpenNewTemporary(file, mine);
  if (fd < 0) return Outcome::kNonePossibleHere;
  const fs::path lock = mine.parent_path() / ReplaceLockNameFor(file.filename().string());
  struct Forget {
    const fs::path& name;
    int& fd;
    ~Forget() {
      ::unlink(name.c_str());
      if (fd >= 0) ::close(fd);
    }
  } forget{mine, fd};
  // Complete on disk before it can be the lock: a power loss leaves no
  // empty lock that looks held.
  struct stat own {};
  if (WriteAll(fd, TextOfThisProcess()) != 0 || ::fsync(fd) != 0 || ::fstat(fd, &own) != 0)
    return Outcome::kNonePossibleHere;
  const auto deadline = std::chrono::steady_clock::now() + kReplaceLockWait;
  std::chrono::milliseconds pause{1};
  while (true) {
    // The lock's age starts when it is taken; the time set is also the
    // file system's clock that a lock in the way is judged by.
    const std::optional<timespec> now = Touch(fd);
    if (!now) return Outcome::kNonePossibleHere;
    const bool linked = ::link(mine.c_str(), lock.c_str()) == 0;
    const int why = errno;
    struct stat names {};
    // Over a network the answer of link() can be lost: the count of names
    // tells.
    if (linked || (::lstat(mine.c_str(), &names) == 0 && names.st_nlink == 2)) break;
    if (why != EEXIST) return Outcome::kNonePossibleHere;  // no second names on this file system
    struct stat seen {};
    const Look look = LookAtLock(lock, *now, seen);
    if (look == Look::kNotOurs) return Outcome::kNonePossibleHere;
    if (look == Look::kStale) ClearStale(lock, file, seen);
    if (std::chrono::steady_clock::now() >= deadline) {
      if (error) *error = std::error_code(EBUSY, std::generic_category());
      return Outcome::kFailed;
    }
    // A holder lets go within a look and a rename: asked again soon, then
    // less often.
    std::this_thread::sleep_for(look == Look::kHeld ? pause : std::chrono::milliseconds(1));
    if (look == Look::kHeld) pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  lock_ = lock;
  device_ = own.st_dev;
  inode_ = own.st_ino;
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
  Touch(fd_);
  if (NameIsOurs()) return true;
  // Cleared away meanwhile: the name may be another game's lock now.
  ::close(fd_);
  fd_ = -1;
  return false;
}

void ReplaceLock::Release() {
  if (fd_ < 0) return;
  if (NameIsOurs()) ::unlink(lock_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace fw
