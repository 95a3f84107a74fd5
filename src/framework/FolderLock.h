// An exclusive lock on a folder that one holder at a time keeps, through the
// file "lock" in it. The lock is advisory (only programs that ask for it are
// kept out) and the system drops it when its process ends in any way, so a
// crash leaves no stale lock behind. Programs started by the holder do not
// inherit it.
#pragma once

#include <chrono>
#include <filesystem>

namespace fw {

class FolderLock {
 public:
  enum class Outcome {
    kLocked,  // this object holds the lock now
    kBusy,    // another holder kept it for the whole wait
    kFailed,  // no lock can be had here: no such folder, no lock file, no locking on this file system
  };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Locks the folder, which must exist; the lock file is made when missing.
  // While another holder has it, asks again until wait has passed. A second
  // object of the same process counts as another holder.
  Outcome Lock(const std::filesystem::path& folder, std::chrono::milliseconds wait = {});
  // Releases the lock (the lock file stays). Nothing when none is held.
  void Unlock();
  bool Held() const { return fd_ >= 0; }

  static constexpr const char* kFileName = "lock";

 private:
  int fd_ = -1;
};

}  // namespace fw
