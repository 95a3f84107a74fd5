#include "framework/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace fw {

namespace {

// Asked again this often while another holder has the lock.
constexpr std::chrono::milliseconds kRetryInterval{20};

int OpenLockFile(const std::filesystem::path& file) {
  // Never through a link: the lock file is ours, in our folder.
  const int flags = O_CLOEXEC | O_NOFOLLOW;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | flags, 0644);
  // A lock file that cannot be written (a read-only folder that has one)
  // can still be locked.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | flags);
  return fd;
}

}  // namespace

FolderLock::~FolderLock() { Unlock(); }

FolderLock::Outcome FolderLock::Lock(const std::filesystem::path& folder, std::chrono::milliseconds wait) {
  Unlock();
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return Outcome::kFailed;
  const int fd = OpenLockFile(folder / kFileName);
  if (fd < 0) return Outcome::kFailed;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return Outcome::kLocked;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      ::close(fd);
      return Outcome::kFailed;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return Outcome::kBusy;
    }
    std::this_thread::sleep_for(kRetryInterval);
  }
}

void FolderLock::Unlock() {
  if (fd_ < 0) return;
  // Closing the file releases the lock.
  ::close(fd_);
  fd_ = -1;
}

}  // namespace fw
