// One thread that runs tasks handed to it, so that the caller does not wait
// for the disk. Every task has a key (the file it writes): tasks are taken
// in the order they were handed over, and two tasks of one key never run at
// once, nor one overtakes another of its key. A task's outcome, when it
// gives one, is kept for its key until it is taken. The thread starts with
// the first task; when the worker is destroyed (at exit, for a static one),
// what is still queued is run before the thread ends.
//
// Whatever a task touches must outlive the worker: a static worker goes at
// exit, after the statics made after it, so the statics its tasks use are
// made before it or never destroyed.
#pragma once

#include <any>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fw {

class BackgroundWorker {
 public:
  // A task's work; what it returns, when it holds a value, becomes the
  // newest finished outcome of its key.
  using Task = std::function<std::any()>;

  // name: the worker's name, as the stall for tests sees it. niceness: how
  // far below the game's the thread's priority is (0: the same).
  explicit BackgroundWorker(std::string name, int niceness = 0);
  // Runs what is queued, then lets the thread end.
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  enum class Queue {
    kAppend,   // after every task handed over before
    kReplace,  // the same, and a task of the key that waits (not yet taken) is dropped: the newest wins
  };
  void Add(const std::string& key, Task task, Queue how = Queue::kAppend);

  // Runs the task on the calling thread after every task of its key taken so
  // far, also one the worker has taken but not yet begun: a task of the key
  // that waits is dropped (this one supersedes it), a running one is waited
  // for, none starts before this one ends, and outcomes of the key not yet
  // taken are superseded too. Returns the task's own outcome.
  std::any RunHere(const std::string& key, const Task& task);

  // True while a task of the key waits or runs.
  bool Pending(const std::string& key);
  // What a look at one key sees, at one moment: the newest outcome finished
  // since the last look (taken now), and whether a task still waits or runs.
  struct KeyState {
    std::any finished;
    bool pending = false;
  };
  KeyState Take(const std::string& key);

  // Return once no task of the key waits or runs / no task at all does.
  void WaitFor(const std::string& key);
  void WaitForIdle();
  // Returns once no task waits or runs; the calling thread runs waiting
  // tasks itself meanwhile, beside the worker's thread (which may run at a
  // lower priority and would hold back whoever waits for it).
  void Flush();

  // Tests: called on the thread that took a task from the queue, after
  // taking it and before running it (nothing else of its key can start
  // then), with the worker's name and the task's key. Empty: none.
  static void SetStallForTests(std::function<void(const std::string& worker, const std::string& key)> stall);

 private:
  struct Item {
    std::string key;
    Task task;
  };

  void Run();
  bool IsRunning(const std::string& key) const;
  bool IsPending(const std::string& key) const;
  bool CanTakeFront() const;
  // Takes the front task, runs it with the lock released and notes its end.
  void RunFront(std::unique_lock<std::mutex>& lock);
  void Finished(const std::string& key, std::any outcome);

  const std::string name_;
  const int niceness_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the worker's thread: a task to take, or the end
  std::condition_variable done_;  // waiters: a task ended or was dropped
  std::deque<Item> queue_;
  std::vector<std::string> running_;          // keys of tasks being run now
  std::map<std::string, std::any> finished_;  // newest outcome per key, until taken
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace fw
