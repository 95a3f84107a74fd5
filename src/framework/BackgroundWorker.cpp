#include "framework/BackgroundWorker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace fw {

namespace {

// The stall for tests. Never destroyed: a worker's thread may look at it
// while the statics go at exit.
struct Stall {
  std::mutex mutex;
  std::function<void(const std::string&, const std::string&)> call;
};
Stall& TheStall() {
  static auto* stall = new Stall;
  return *stall;
}

}  // namespace

void BackgroundWorker::SetStallForTests(std::function<void(const std::string&, const std::string&)> stall) {
  std::lock_guard<std::mutex> lock(TheStall().mutex);
  TheStall().call = std::move(stall);
}

BackgroundWorker::BackgroundWorker(std::string name, int niceness) : name_(std::move(name)), niceness_(niceness) {}

BackgroundWorker::~BackgroundWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundWorker::Add(const std::string& key, Task task, Queue how) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (how == Queue::kReplace) {
      queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Item& item) { return item.key == key; }),
                   queue_.end());
    }
    queue_.push_back(Item{key, std::move(task)});
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_all();
}

std::any BackgroundWorker::RunHere(const std::string& key, const Task& task) {
  std::deque<Item> dropped;  // their work goes with the lock released
  {
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->key == key) {
        dropped.push_back(std::move(*it));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
    // A task the worker has taken counts as running from the moment it is
    // taken, under this lock: none of the key slips past this wait.
    done_.wait(lock, [&] { return !IsRunning(key); });
    running_.push_back(key);
    finished_.erase(key);
  }
  done_.notify_all();  // waiters for the dropped tasks see them gone
  dropped.clear();
  // The key is let go however the task ends.
  struct LetGo {
    BackgroundWorker& worker;
    const std::string& key;
    ~LetGo() {
      {
        std::lock_guard<std::mutex> lock(worker.mutex_);
        worker.running_.erase(std::find(worker.running_.begin(), worker.running_.end(), key));
      }
      worker.done_.notify_all();
      worker.wake_.notify_all();
    }
  } letGo{*this, key};
  return task();
}

bool BackgroundWorker::Pending(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return IsPending(key);
}

BackgroundWorker::KeyState BackgroundWorker::Take(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  KeyState state;
  auto it = finished_.find(key);
  if (it != finished_.end()) {
    state.finished = std::move(it->second);
    finished_.erase(it);
  }
  state.pending = IsPending(key);
  return state;
}

void BackgroundWorker::WaitFor(const std::string& key) {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return !IsPending(key); });
}

void BackgroundWorker::WaitForIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return queue_.empty() && running_.empty(); });
}

void BackgroundWorker::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    if (queue_.empty()) {
      done_.wait(lock, [&] { return running_.empty(); });
      return;
    }
    if (!CanTakeFront()) {
      done_.wait(lock);
      continue;
    }
    RunFront(lock);
  }
}

void BackgroundWorker::Run() {
  if (niceness_ != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    // What waits is run even when the worker is being destroyed.
    wake_.wait(lock, [&] { return (stopping_ && queue_.empty()) || CanTakeFront(); });
    if (queue_.empty()) return;
    RunFront(lock);
  }
}

bool BackgroundWorker::IsRunning(const std::string& key) const {
  return std::find(running_.begin(), running_.end(), key) != running_.end();
}

bool BackgroundWorker::IsPending(const std::string& key) const {
  if (IsRunning(key)) return true;
  return std::any_of(queue_.begin(), queue_.end(), [&](const Item& item) { return item.key == key; });
}

// Tasks are taken in the order they were handed over; one of a key that is
// running waits, and so do the tasks behind it.
bool BackgroundWorker::CanTakeFront() const { return !queue_.empty() && !IsRunning(queue_.front().key); }

void BackgroundWorker::RunFront(std::unique_lock<std::mutex>& lock) {
  Item item = std::move(queue_.front());
  queue_.pop_front();
  running_.push_back(item.key);
  lock.unlock();
  std::function<void(const std::string&, const std::string&)> stall;
  {
    std::lock_guard<std::mutex> stallLock(TheStall().mutex);
    stall = TheStall().call;
  }
  if (stall) stall(name_, item.key);
  std::any outcome = item.task();
  // What the task holds (pictures, bytes) goes before the lock is taken again.
  item.task = nullptr;
  lock.lock();
  Finished(item.key, std::move(outcome));
}

void BackgroundWorker::Finished(const std::string& key, std::any outcome) {
  running_.erase(std::find(running_.begin(), running_.end(), key));
  if (outcome.has_value()) finished_[key] = std::move(outcome);
  done_.notify_all();
  wake_.notify_all();
}

}  // namespace fw
