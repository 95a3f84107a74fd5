// The background worker: tasks of one key in the order they were handed
// over, a task run on the caller's thread after every task of its key taken
// before (also one taken but not yet begun), the newest waiting task winning,
// outcome and pending state seen at one moment, and what is queued run
// before the worker goes.
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/BackgroundWorker.h"
#include "support/WorkerStall.h"

namespace {

using namespace std::chrono_literals;

// What ran, in order, from any thread.
struct Log {
  std::mutex mutex;
  std::vector<std::string> lines;
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
};

TEST(BackgroundWorker, ATaskRunHereComesAfterEveryTaskOfItsKeyTakenBeforeAndSupersedesTheRest) {
  fw::BackgroundWorker worker("run here");
  Log log;
  test_support::WorkerStall held("run here", "file");
  worker.Add("file", [&] {
    log.Add("taken before");
    return std::any(1);
  });
  held.WaitUntilTaken();
  worker.Add("file", [&] {
    log.Add("waiting");
    return std::any(2);
  });
  // The caller comes while the worker holds a task it has taken but not
  // begun; it is let go a moment later.
  std::thread release([&] {
    std::this_thread::sleep_for(50ms);
    log.Add("released");
    held.Release();
  });
  const std::any here = worker.RunHere("file", [&] {
    log.Add("here");
    return std::any(3);
  });
  release.join();
  worker.Add("other", [&] {
    log.Add("other key");
    return std::any();
  });
  worker.WaitForIdle();

  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"released", "taken before", "here", "other key"}));
  EXPECT_EQ(std::any_cast<int>(here), 3);
  // The outcome of the task taken before is superseded by the one run here.
  const fw::BackgroundWorker::KeyState state = worker.Take("file");
  EXPECT_FALSE(state.finished.has_value());
  EXPECT_FALSE(state.pending);
}

TEST(BackgroundWorker, TheNewestWaitingTaskOfAKeyWinsAndItsOutcomeIsSeenWithThePendingState) {
  fw::BackgroundWorker worker("replace");
  std::atomic<int> runs{0};
  auto task = [&](int value) {
    return [&runs, value] {
      runs += 1;
      return std::any(value);
    };
  };
  {
    test_support::WorkerStall held("replace", "prefs");
    worker.Add("prefs", task(0), fw::BackgroundWorker::Queue::kReplace);
    held.WaitUntilTaken();
    for (int i = 1; i <= 5; ++i) worker.Add("prefs", task(i), fw::BackgroundWorker::Queue::kReplace);
    // Held: nothing finished, still pending, and looking takes nothing.
    for (int look = 0; look < 2; ++look) {
      const fw::BackgroundWorker::KeyState state = worker.Take("prefs");
      EXPECT_FALSE(state.finished.has_value());
      EXPECT_TRUE(state.pending);
    }
    EXPECT_TRUE(worker.Pending("prefs"));
    EXPECT_FALSE(worker.Pending("other"));
  }
  worker.WaitFor("prefs");
  EXPECT_EQ(runs, 2) << "the task taken first and the newest of those that waited";
  fw::BackgroundWorker::KeyState state = worker.Take("prefs");
  ASSERT_TRUE(state.finished.has_value());
  EXPECT_EQ(std::any_cast<int>(state.finished), 5);
  EXPECT_FALSE(state.pending);
  EXPECT_FALSE(worker.Take("prefs").finished.has_value()) << "an outcome is taken once";
}

TEST(BackgroundWorker, WhatIsQueuedRunsBeforeTheWorkerGoesInTheOrderOfEachKey) {
  Log log;
  {
    fw::BackgroundWorker worker("ending");
    for (int i = 0; i < 30; ++i) {
      const std::string key = i % 3 == 0 ? "a" : "b";
      worker.Add(key, [&log, key, i] {
        log.Add(key + std::to_string(i));
        return std::any();
      });
    }
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 30; ++i) expected.push_back((i % 3 == 0 ? "a" : "b") + std::to_string(i));
  EXPECT_EQ(log.Lines(), expected);
}

}  // namespace
