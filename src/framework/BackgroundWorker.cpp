#include "framework/BackgroundWorker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "framework/TestSeam.h"

namespace fw {

namespace {

using StallCall = std::function<void(BackgroundWorkerBase::StallPoint, const std::string&, const std::string&)>;

// The stall for tests.
TestSeam<StallCall>& TheStall() {
  static auto* seam = new TestSeam<StallCall>;
  return *seam;
}
StallCall CurrentStall() { return TheStall().Get(); }

// The tasks this thread is inside of now, innermost last: a RunHere of one
// of their keys on the same worker would wait for itself.
struct Inside {
  const BackgroundWorkerBase* worker;
  const std::string* key;
};
thread_local std::vector<Inside> tasksOfThisThread;

// Marks a task as run by this thread while it lives.
class RunningOnThisThread {
 public:
  RunningOnThisThread(const BackgroundWorkerBase* worker, const std::string& key) {
    tasksOfThisThread.push_back(Inside{worker, &key});
  }
  ~RunningOnThisThread() { tasksOfThisThread.pop_back(); }
  RunningOnThisThread(const RunningOnThisThread&) = delete;
  RunningOnThisThread& operator=(const RunningOnThisThread&) = delete;
};

bool InsideTaskOf(const BackgroundWorkerBase* worker, const std::string& key) {
  return std::any_of(tasksOfThisThread.begin(), tasksOfThisThread.end(),
                     [&](const Inside& inside) { return inside.worker == worker && *inside.key == key; });
}

}  // namespace

void BackgroundWorkerBase::SetStallForTests(StallCall stall) { TheStall().Set(std::move(stall)); }

BackgroundWorkerBase::BackgroundWorkerBase(std::string name, int niceness)
    : name_(std::move(name)), niceness_(niceness) {}

BackgroundWorkerBase::~BackgroundWorkerBase() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundWorkerBase::AddBody(const std::string& key, Body body, Queue how) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (how == Queue::kReplace) {
      queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Item& item) { return item.key == key; }),
                   queue_.end());
    }
    queue_.push_back(Item{key, std::move(body)});
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_all();
}

std::pair<std::shared_ptr<void>, std::vector<BackgroundWorkerBase::End>> BackgroundWorkerBase::RunBodyHere(
    const std::string& key, const Body& body) {
  if (InsideTaskOf(this, key)) {
    throw std::logic_error("fw::BackgroundWorker \"" + name_ + "\": RunHere of key \"" + key +
                           "\" inside a task of that key would wait for itself");
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The claim holds the key from now on: a task of the key handed over
    // while this waits is not taken before this one has run. A task the
    // worker has taken counts as running from the moment it is taken, under
    // this lock: none of the key slips past this wait either.
    const uint64_t ticket = nextTicket_++;
    claims_.push_back(Claim{key, ticket});
    std::deque<Item> dropped;
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->key == key) {
        dropped.push_back(std::move(*it));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
    if (!dropped.empty()) {
      // Their work goes now, with the lock released (the claim keeps the key
      // pending meanwhile).
      lock.unlock();
      dropped.clear();
      lock.lock();
    }
    done_.wait(lock, [&] {
      if (IsRunning(key)) return false;
      const auto first = std::find_if(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.key == key; });
      return first->ticket == ticket;
    });
    claims_.erase(std::find_if(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.ticket == ticket; }));
    running_.push_back(key);
  }
  std::shared_ptr<void> outcome;
  try {
    RunningOnThisThread inside(this, key);
    outcome = body();
  } catch (...) {
    LetGoHere(key, nullptr);
    throw;
  }
  std::vector<End> superseded;
  LetGoHere(key, &superseded);
  return {std::move(outcome), std::move(superseded)};
}

void BackgroundWorkerBase::LetGoHere(const std::string& key, std::vector<End>* superseded) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(std::find(running_.begin(), running_.end(), key));
    // No task of the key ran since this one began, so these ends are all
    // from before it.
    if (superseded) {
      auto it = ends_.find(key);
      if (it != ends_.end()) {
        *superseded = std::move(it->second);
        ends_.erase(it);
      }
    }
  }
  done_.notify_all();
  wake_.notify_all();
}

bool BackgroundWorkerBase::Pending(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return IsPending(key);
}

std::pair<std::vector<BackgroundWorkerBase::End>, bool> BackgroundWorkerBase::TakeEnds(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<End> ends;
  auto it = ends_.find(key);
  if (it != ends_.end()) {
    ends = std::move(it->second);
    ends_.erase(it);
  }
  if (const StallCall stall = CurrentStall()) stall(StallPoint::kLooking, name_, key);
  return {std::move(ends), IsPending(key)};
}

void BackgroundWorkerBase::WaitFor(const std::string& key) {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return !IsPending(key); });
}

void BackgroundWorkerBase::WaitForIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return queue_.empty() && running_.empty() && claims_.empty(); });
}

void BackgroundWorkerBase::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    if (queue_.empty()) {
      done_.wait(lock, [&] { return running_.empty() && claims_.empty(); });
      return;
    }
    if (!CanTakeFront()) {
      done_.wait(lock);
      continue;
    }
    RunFront(lock);
  }
}

void BackgroundWorkerBase::Run() {
  if (niceness_ != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    // What waits is run even when the worker is being destroyed.
    wake_.wait(lock, [&] { return (stopping_ && queue_.empty()) || CanTakeFront(); });
    if (queue_.empty()) return;
    RunFront(lock);
  }
}

bool BackgroundWorkerBase::IsRunning(const std::string& key) const {
  return std::find(running_.begin(), running_.end(), key) != running_.end();
}

bool BackgroundWorkerBase::IsClaimed(const std::string& key) const {
  return std::any_of(claims_.begin(), claims_.end(), [&](const Claim& claim) { return claim.key == key; });
}

bool BackgroundWorkerBase::IsPending(const std::string& key) const {
  if (IsRunning(key) || IsClaimed(key)) return true;
  return std::any_of(queue_.begin(), queue_.end(), [&](const Item& item) { return item.key == key; });
}

// Tasks are taken in the order they were handed over; one of a key that is
// running, or that a RunHere waits for, waits, and so do the tasks behind it.
bool BackgroundWorkerBase::CanTakeFront() const {
  return !queue_.empty() && !IsRunning(queue_.front().key) && !IsClaimed(queue_.front().key);
}

void BackgroundWorkerBase::RunFront(std::unique_lock<std::mutex>& lock) {
  Item item = std::move(queue_.front());
  queue_.pop_front();
  running_.push_back(item.key);
  lock.unlock();
  const StallCall stall = CurrentStall();
  if (stall) stall(StallPoint::kTaken, name_, item.key);
  End end;
  try {
    RunningOnThisThread inside(this, item.key);
    end.outcome = item.body();
  } catch (...) {
    end.failure = std::current_exception();
  }
  // What the task holds (pictures, bytes) goes before the lock is taken again.
  item.body = nullptr;
  lock.lock();
  Finished(item.key, std::move(end));
  if (stall) {
    lock.unlock();
    stall(StallPoint::kEnded, name_, item.key);
    lock.lock();
  }
}

void BackgroundWorkerBase::Finished(const std::string& key, End end) {
  running_.erase(std::find(running_.begin(), running_.end(), key));
  if (end.outcome || end.failure) ends_[key].push_back(std::move(end));
  done_.notify_all();
  wake_.notify_all();
}

}  // namespace fw
