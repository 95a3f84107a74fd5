// Holds a background worker's thread after it has taken a task of a key and
// before it runs it (fw::BackgroundWorker::SetStallForTests): the moment
// where a task is no longer waiting and has not yet begun. Only the first
// such task is held; the stall goes with the object.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "framework/BackgroundWorker.h"

namespace test_support {

class WorkerStall {
 public:
  // Held until Release, or for the given time when it is not zero.
  WorkerStall(const std::string& worker, const std::string& key,
              std::chrono::milliseconds hold = std::chrono::milliseconds(0))
      : state_(std::make_shared<State>()) {
    // The stall keeps its state: a worker may still be inside it after the
    // object has gone.
    fw::BackgroundWorker::SetStallForTests([state = state_, worker, key, hold](const std::string& w,
                                                                               const std::string& k) {
      if (w != worker || k != key || state->holding.exchange(true)) return;
      state->taken.set_value();
      std::unique_lock<std::mutex> lock(state->mutex);
      if (hold.count() > 0)
        state->released.wait_for(lock, hold, [&] { return state->release; });
      else
        state->released.wait(lock, [&] { return state->release; });
    });
  }
  ~WorkerStall() {
    Release();
    fw::BackgroundWorker::SetStallForTests({});
  }
  WorkerStall(const WorkerStall&) = delete;
  WorkerStall& operator=(const WorkerStall&) = delete;

  void WaitUntilTaken() { state_->taken.get_future().wait(); }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->release = true;
    }
    state_->released.notify_all();
  }

 private:
  struct State {
    std::atomic<bool> holding{false};
    std::promise<void> taken;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace test_support
