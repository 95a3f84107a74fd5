// One thread that runs tasks handed to it, so that the caller does not wait
// for the disk. Every task has a key (the file it writes): tasks are taken
// in the order they were handed over, and two tasks of one key never run at
// once, nor one overtakes another of its key. The thread starts with the
// first task; when the worker is destroyed (at exit, for a static one), what
// is still queued is run before the thread ends.
//
// Every end of a task that carries news is kept for its key, in order,
// until it is taken (Take) or superseded (RunHere): the outcome a task
// returned, or the exception it threw. A task that throws is a failed end
// like any other: its key is free again at once, nothing waits for it in
// vain, and the exception never leaves the worker's thread (nor Flush).
// Only RunHere lets its own task's exception reach its caller.
//
// Whatever a task touches must outlive the worker: a static worker goes at
// exit, after the statics made after it, so the statics its tasks use are
// made before it or never destroyed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace fw {

// What every worker does whatever its tasks' outcome: the queue, the keys
// that run, the thread, and the ends not yet taken (their outcomes held
// without their type; BackgroundWorker<Outcome> gives them their type back).
class BackgroundWorkerBase {
 public:
  BackgroundWorkerBase(const BackgroundWorkerBase&) = delete;
  BackgroundWorkerBase& operator=(const BackgroundWorkerBase&) = delete;

  enum class Queue {
    kAppend,   // after every task handed over before
    kReplace,  // the same, and a task of the key that waits (not yet taken) is dropped: the newest wins
  };

  // True while a task of the key waits or runs (a RunHere that waits for
  // its turn included).
  bool Pending(const std::string& key);

  // Return once no task of the key waits or runs / no task at all does.
  void WaitFor(const std::string& key);
  void WaitForIdle();
  // Returns once no task waits or runs; the calling thread runs waiting
  // tasks itself meanwhile, beside the worker's thread (which may run at a
  // lower priority and would hold back whoever waits for it). A task that
  // throws there is a failed end of its key, as on the worker's thread.
  void Flush();

  // Tests: where a stall is called, with the worker's name and the key.
  enum class StallPoint {
    // On the thread that took a task from the queue, after taking it and
    // before running it: nothing else of its key can start then.
    kTaken,
    // On that thread once the task's end is kept and the key is free, with
    // no lock of the worker held.
    kEnded,
    // In Take, between its look at the ends kept and its look at whether a
    // task still waits or runs, with the worker's lock held: the stall must
    // not call the worker.
    kLooking,
  };
  // Empty: none.
  static void SetStallForTests(
      std::function<void(StallPoint point, const std::string& worker, const std::string& key)> stall);

 protected:
  // name: the worker's name, as the stall for tests sees it. niceness: how
  // far below the game's the thread's priority is (0: the same).
  BackgroundWorkerBase(std::string name, int niceness);
  // Runs what is queued, then lets the thread end.
  ~BackgroundWorkerBase();

  // One end of a task: what it gave (null: nothing to keep) or what it threw.
  struct End {
    std::shared_ptr<void> outcome;
    std::exception_ptr failure;
  };
  // A task's work, its outcome made into a shared object of the worker's type.
  using Body = std::function<std::shared_ptr<void>()>;

  void AddBody(const std::string& key, Body body, Queue how);
  // The body's own outcome, and the ends of the key it supersedes. What the
  // body throws leaves the key free and those ends kept, and reaches the
  // caller.
  std::pair<std::shared_ptr<void>, std::vector<End>> RunBodyHere(const std::string& key, const Body& body);
  // The ends kept for the key (taken now) and whether a task still waits or
  // runs, at one moment.
  std::pair<std::vector<End>, bool> TakeEnds(const std::string& key);

 private:
  struct Item {
    std::string key;
    Body body;
  };
  // A RunHere that waits for its turn at a key; turns go in ticket order.
  struct Claim {
    std::string key;
    uint64_t ticket = 0;
  };

  void Run();
  bool IsRunning(const std::string& key) const;
  bool IsClaimed(const std::string& key) const;
  bool IsPending(const std::string& key) const;
  bool CanTakeFront() const;
  // Takes the front task, runs it with the lock released and notes its end.
  void RunFront(std::unique_lock<std::mutex>& lock);
  // Keeps what the task of the key gave and frees the key (lock held).
  void Finished(const std::string& key, End end);
  // Frees the key of a RunHere; superseded, when given, gets the key's ends.
  void LetGoHere(const std::string& key, std::vector<End>* superseded);

  const std::string name_;
  const int niceness_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the worker's thread: a task to take, or the end
  std::condition_variable done_;  // waiters: a task ended or was dropped, a key let go
  std::deque<Item> queue_;
  std::vector<std::string> running_;               // keys of tasks being run now
  std::vector<Claim> claims_;                      // RunHere calls waiting for their turn, in order
  uint64_t nextTicket_ = 0;
  std::map<std::string, std::vector<End>> ends_;  // per key, in order, until taken
  bool stopping_ = false;
  std::thread thread_;
};

// A worker whose tasks give an Outcome (void: none). Outcomes and failures
// are typed, so the one who takes them cannot mistake their type.
template <typename Outcome>
class BackgroundWorker : public BackgroundWorkerBase {
 public:
  // What a task gives; for a worker of void, nothing (std::monostate).
  using Value = std::conditional_t<std::is_void_v<Outcome>, std::monostate, Outcome>;
  using Task = std::function<Outcome()>;

  // How one task ended: the outcome it returned, or, when it threw, what it
  // threw (outcome empty). A worker of void keeps only failed ends.
  struct Ended {
    std::optional<Value> outcome;
    std::exception_ptr failure;
    bool Failed() const { return failure != nullptr; }
  };

  explicit BackgroundWorker(std::string name, int niceness = 0)
      : BackgroundWorkerBase(std::move(name), niceness) {}

  void Add(const std::string& key, Task task, Queue how = Queue::kAppend) {
    AddBody(key, Wrap(std::move(task)), how);
  }

  // What RunHere gives: its task's own outcome, and the ends of its key
  // that it supersedes (finished before it and not yet taken), in order, so
  // that the caller can pass on what they carry.
  struct RanHere {
    Value outcome;
    std::vector<Ended> superseded;
  };
  // Runs the task on the calling thread after every task of its key taken so
  // far, also one the worker has taken but not yet begun: a task of the key
  // that waits is dropped (this one supersedes it), a running one is waited
  // for, and one handed over while this waits runs after this one (none
  // starts before this one ends). Calls of one key from several threads take
  // their turns in the order they came. What the task throws reaches the
  // caller; the key is free again, and the ends of the key not yet taken stay
  // kept for Take.
  // A RunHere of a key inside a task of the same key and worker (on the
  // worker's thread, in Flush or in another RunHere) would wait for itself:
  // it throws std::logic_error instead, naming the worker and the key.
  RanHere RunHere(const std::string& key, const Task& task) {
    auto [outcome, superseded] = RunBodyHere(key, Wrap(task));
    if constexpr (std::is_void_v<Outcome>) {
      return RanHere{Value{}, Typed(std::move(superseded))};
    } else {
      return RanHere{std::move(*std::static_pointer_cast<Outcome>(outcome)), Typed(std::move(superseded))};
    }
  }

  // What a look at one key sees, at one moment: every end kept since the
  // last look, in order (taken now), and whether a task still waits or runs.
  struct KeyState {
    std::vector<Ended> finished;
    bool pending = false;
  };
  KeyState Take(const std::string& key) {
    auto [ends, pending] = TakeEnds(key);
    return KeyState{Typed(std::move(ends)), pending};
  }

 private:
  static Body Wrap(Task task) {
    return [task = std::move(task)]() -> std::shared_ptr<void> {
      if constexpr (std::is_void_v<Outcome>) {
        task();
        return nullptr;
      } else {
        return std::make_shared<Outcome>(task());
      }
    };
  }
  static std::vector<Ended> Typed(std::vector<End> ends) {
    std::vector<Ended> typed;
    typed.reserve(ends.size());
    for (End& end : ends) {
      Ended ended;
      if (end.failure) {
        ended.failure = std::move(end.failure);
      } else if constexpr (!std::is_void_v<Outcome>) {
        ended.outcome = std::move(*std::static_pointer_cast<Outcome>(end.outcome));
      }
      typed.push_back(std::move(ended));
    }
    return typed;
  }
};

}  // namespace fw
