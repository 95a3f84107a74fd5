// Holds a background worker's thread after it has taken a task of a key and
// before it runs it (fw::BackgroundWorker::SetStallForTests): the moment
// where a task is no longer waiting and has not yet begun. Only the first
// such task is held; the stall goes with the object.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>

#include "framework/BackgroundWorker.h"

namespace test_support {

class WorkerStall {
 public:
  // Held until Release, or for the given time when it is not zero.
  WorkerStall(const std::string& worker, const std::string& key,
              std::chrono::milliseconds hold = std::chrono::milliseconds(0)) {
    fw::BackgroundWorker::SetStallForTests([this, worker, key, hold](const std::string& w, const std::string& k) {
      if (w != worker || k != key || holding_.exchange(true)) return;
      taken_.set_value();
      std::unique_lock<std::mutex> lock(mutex_);
      if (hold.count() > 0)
        released_.wait_for(lock, hold, [&] { return release_; });
      else
        released_.wait(lock, [&] { return release_; });
    });
  }
  ~WorkerStall() {
    Release();
    fw::BackgroundWorker::SetStallForTests({});
  }
  WorkerStall(const WorkerStall&) = delete;
  WorkerStall& operator=(const WorkerStall&) = delete;

  void WaitUntilTaken() { taken_.get_future().wait(); }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }

 private:
  std::atomic<bool> holding_{false};
  std::promise<void> taken_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

}  // namespace test_support
