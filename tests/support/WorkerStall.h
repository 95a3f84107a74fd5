// Holds a background worker's thread after it has taken a task of a key and
// before it runs it (fw::BackgroundWorkerBase::SetStallForTests): the moment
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
    using Point = fw::BackgroundWorkerBase::StallPoint;
    // The stall keeps its state: a worker may still be inside it after the
    // object has gone.
    fw::BackgroundWorkerBase::SetStallForTests(
        [state = state_, worker, key, hold](Point point, const std::string& w, const std::string& k) {
          if (w != worker || k != key) return;
          switch (point) {
            case Point::kTaken: {
              if (state->holding.exchange(true)) return;
              state->taken.set_value();
              std::unique_lock<std::mutex> lock(state->mutex);
              if (hold.count() > 0)
                state->changed.wait_for(lock, hold, [&] { return state->release; });
              else
                state->changed.wait(lock, [&] { return state->release; });
              return;
            }
            case Point::kEnded: {
              if (!state->holding) return;
              {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->ended = true;
              }
              state->changed.notify_all();
              return;
            }
            case Point::kLooking: {
              std::unique_lock<std::mutex> lock(state->mutex);
              if (!state->releaseInLook) return;
              state->releaseInLook = false;
              state->release = true;
              state->changed.notify_all();
              // Between the look's two looks: a look that holds the worker's
              // lock over both keeps the task from ending, so the wait is
              // bounded. The bound only decides whether a look split in two
              // is caught; the look's result never depends on it.
              state->changed.wait_for(lock, std::chrono::seconds(1), [&] { return state->ended; });
              return;
            }
          }
        });
  }
  ~WorkerStall() {
    Release();
    fw::BackgroundWorkerBase::SetStallForTests({});
  }
  WorkerStall(const WorkerStall&) = delete;
  WorkerStall& operator=(const WorkerStall&) = delete;

  void WaitUntilTaken() { state_->taken.get_future().wait(); }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->release = true;
    }
    state_->changed.notify_all();
  }
  // The held task is let go by the next look at its key (Take), between
  // that look's look at the ends kept and its look at what waits or runs,
  // and the look goes on once the task has ended (or after a second): so
  // that the task ends in the middle of a look.
  void ReleaseInNextLook() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->releaseInLook = true;
  }

 private:
  struct State {
    std::atomic<bool> holding{false};
    std::promise<void> taken;
    std::mutex mutex;
    std::condition_variable changed;  // released, or the held task ended
    bool release = false;
    bool releaseInLook = false;
    bool ended = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace test_support
