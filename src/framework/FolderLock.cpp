#include "framework/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "framework/Core.h"
#include "framework/Files.h"
#include "framework/TestSeam.h"

namespace fw {
namespace fs = std::filesystem;

namespace {

// Asked again this often while another holder has the lock.
constexpr std::chrono::milliseconds kRetryInterval{20};
// Rounds of opening a lock file while its place keeps changing under us.
constexpr int kOpenRounds = 4;

TestSeam<FolderLock::TestHooks>& Hooks() {
  static auto* seam = new TestSeam<FolderLock::TestHooks>;
  return *seam;
}

bool LockingFailsForTesting(const fs::path& folder) {
  const char* v = std::getenv(FolderLock::kNoLockingTestVariable);
  std::error_code ec;
  return v && *v && fs::equivalent(v, folder, ec);
}

// Keeps the starts that look at and change the lock files' places one at a
// time: a lock on the folder itself, held from the look at a place until a
// file of ours stands there. So no start moves aside a lock file another
// start has just made. Nothing where the folder cannot be locked so (then
// what a start moved aside is looked at, below).
class PlaceGuard {
 public:
  explicit PlaceGuard(const fs::path& folder) {
    if (Hooks().Get().withoutPlaceGuard || LockingFailsForTesting(folder)) return;
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // Held by another start for a look and a rename at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~PlaceGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  PlaceGuard(const PlaceGuard&) = delete;
  PlaceGuard& operator=(const PlaceGuard&) = delete;

 private:
  int fd_ = -1;
};

// Moves what stands in the place of a lock file aside, under the first
// free backup name (BackupNameOf): a backup is never replaced. A regular
// file found moved is another start's lock file, made between the look and
// the move: it goes back to its place. True when the place is free or holds
// a regular file.
bool MoveAside(const fs::path& file) {
  if (const auto call = Hooks().Get().beforeMoveAside) call(file);
  fs::path aside;
  const std::error_code moved =
      PlaceUnderBackupName(file, [&](const fs::path& name) { return RenameNoReplace(file, name); }, &aside);
  if (moved == std::errc::no_such_file_or_directory) return true;
  if (moved) return false;
  struct stat st {};
  if (::lstat(aside.c_str(), &st) == 0 && S_ISREG(st.st_mode)) RenameNoReplace(aside, file);
  return true;
}

// The lock file, a regular file of our own, opened; -1 when none can be had.
int OpenLockFile(const fs::path& file) {
  // Never through a link, never anything but a regular file: the lock file
  // is ours, in our folder.
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  for (int round = 0; round < kOpenRounds; ++round) {
    PlaceGuard guard(file.parent_path());
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !MoveAside(file)) return -1;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | flags, 0644);
    // A lock file that cannot be written (a read-only folder that has one)
    // can still be locked.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | flags);
    if (fd < 0) {
      // Something other than a file came in between: moved aside next round.
      if (errno == ELOOP || errno == EISDIR || errno == ENXIO) continue;
      return -1;
    }
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
  }
  return -1;
}

// True while the file's name still leads to the open file (nobody moved it
// aside meanwhile).
bool StillNamed(int fd, const fs::path& file) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(file.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

enum class Try { kLocked, kBusy, kFailed };

// Locks the open lock file, asking again until the deadline (none: until
// it is had).
Try LockUntil(int fd, const fs::path& folder, std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (LockingFailsForTesting(folder)) return Try::kFailed;
  while (true) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Try::kLocked;
    if (errno == EINTR) continue;
    // No locking on this file system (ENOLCK, EOPNOTSUPP, EINVAL).
    if (errno != EWOULDBLOCK) return Try::kFailed;
    if (deadline && std::chrono::steady_clock::now() >= *deadline) return Try::kBusy;
    std::this_thread::sleep_for(kRetryInterval);
  }
}

// Opens and locks one lock file of the folder.
Try LockFile(const fs::path& folder, const char* name, std::optional<std::chrono::steady_clock::time_point> deadline,
             int& fd) {
  const fs::path file = folder / name;
  for (int round = 0; round < kOpenRounds; ++round) {
    fd = OpenLockFile(file);
    if (fd < 0) return Try::kFailed;
    const Try got = LockUntil(fd, folder, deadline);
    if (got == Try::kLocked && StillNamed(fd, file)) return got;
    ::close(fd);
    fd = -1;
    if (got != Try::kLocked) return got;
  }
  return Try::kFailed;
}

// Takes both locks of the folder: the one of a running holder within the
// wait, then the one a leaving holder keeps for its last writes, however
// long they take. Before this counts as the holder, both names are looked
// at once more: a lock file another start moved aside meanwhile (where no
// guard keeps starts one at a time) is given up and taken anew.
Try LockIn(const fs::path& folder, std::chrono::steady_clock::time_point deadline, int& playingFd, int& lockFd) {
  for (int round = 0; round < kOpenRounds; ++round) {
    Try got = LockFile(folder, FolderLock::kPlayingFileName, deadline, playingFd);
    if (got != Try::kLocked) return got;
    got = LockFile(folder, FolderLock::kFileName, std::nullopt, lockFd);
    if (got == Try::kLocked && StillNamed(playingFd, folder / FolderLock::kPlayingFileName) &&
        StillNamed(lockFd, folder / FolderLock::kFileName))
      return got;
    ::close(playingFd);
    playingFd = -1;
    if (lockFd >= 0) ::close(lockFd);
    lockFd = -1;
    if (got != Try::kLocked) return got;
  }
  return Try::kFailed;
}

// A folder of ours, made when missing, private to the user.
bool PrivateFolder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// FNV-1a: a fixed-length name for any path.
uint64_t NameHash(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

FolderLock::~FolderLock() { Unlock(); }

fs::path FolderLock::RuntimeFolderFor(const fs::path& folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime || !fs::path(runtime).is_absolute()) return {};
  struct stat st {};
  // Local and private to the user, or not used at all.
  if (::stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return {};
  std::error_code ec;
  const fs::path real = fs::canonical(folder, ec);
  if (ec) return {};
  const fs::path ours = fs::path(runtime) / kAppId;
  if (!PrivateFolder(ours)) return {};
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(NameHash(real.string())));
  const fs::path stand = ours / name;
  if (!PrivateFolder(stand)) return {};
  return stand;
}

FolderLock::Outcome FolderLock::Lock(const fs::path& folder, std::chrono::milliseconds wait) {
  Unlock();
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return Outcome::kFailed;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  Try got = LockIn(folder, deadline, playingFd_, lockFd_);
  place_ = Place::kFolder;
  if (got == Try::kFailed) {
    const fs::path stand = RuntimeFolderFor(folder);
    if (stand.empty()) return Outcome::kFailed;
    got = LockIn(stand, deadline, playingFd_, lockFd_);
    place_ = Place::kRuntimeFolder;
  }
  if (got == Try::kLocked) return Outcome::kLocked;
  return got == Try::kBusy ? Outcome::kBusy : Outcome::kFailed;
}

void FolderLock::SetTestHooks(TestHooks hooks) { Hooks().Set(std::move(hooks)); }

void FolderLock::BeginLeaving() {
  if (playingFd_ < 0) return;
  ::close(playingFd_);
  playingFd_ = -1;
}

void FolderLock::Unlock() {
  // Closing the files releases the locks, the running holder's first.
  BeginLeaving();
  if (lockFd_ < 0) return;
  ::close(lockFd_);
  lockFd_ = -1;
}

}  // namespace fw
