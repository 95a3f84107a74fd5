// The background worker: tasks of one key in the order they were handed
// over, a task run on the caller's thread after every task of its key taken
// before (also one taken but not yet begun) and before every task handed
// over while it waits, the newest waiting task winning, every end kept in
// order and seen with the pending state at one moment, a task that throws
// as a failed end that frees its key, a RunHere that would wait for itself
// refused, and what is queued run before the worker goes.
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/BackgroundWorker.h"
#include "support/WorkerStall.h"

namespace {

using Queue = fw::BackgroundWorkerBase::Queue;
using IntWorker = fw::BackgroundWorker<int>;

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

// The outcomes of ends that are no failures, in order.
std::vector<int> Outcomes(const std::vector<IntWorker::Ended>& ends) {
  std::vector<int> outcomes;
  for (const IntWorker::Ended& end : ends) {
    EXPECT_FALSE(end.Failed());
    if (end.outcome) outcomes.push_back(*end.outcome);
  }
  return outcomes;
}

// What a failed end threw, in words.
std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "something that is no std::exception";
  }
}

// Fulfils its promise when the last copy of it goes: a task holding it was
// run or dropped.
struct GoneSignal {
  std::promise<void> gone;
  ~GoneSignal() { gone.set_value(); }
};

TEST(BackgroundWorker, ATaskRunHereComesAfterEveryTaskOfItsKeyTakenBeforeAndBeforeThoseHandedOverWhileItWaits) {
  IntWorker worker("run here");
  Log log;
  worker.Add("file", [&] {
    log.Add("landed before");
    return 0;
  });
  worker.WaitFor("file");
  test_support::WorkerStall held("run here", "file");
  worker.Add("file", [&] {
    log.Add("taken before");
    return 1;
  });
  held.WaitUntilTaken();
  auto signal = std::make_shared<GoneSignal>();
  std::future<void> dropped = signal->gone.get_future();
  worker.Add("file", [&log, signal] {
    log.Add("waiting");
    return 2;
  });
  signal.reset();
  // The caller comes while the worker holds a task it has taken but not
  // begun; once it waits (the waiting task dropped), another task of the
  // key is handed over, and then the held task is let go.
  std::thread caller([&] {
    const IntWorker::RanHere here = worker.RunHere("file", [&] {
      log.Add("here");
      return 3;
    });
    EXPECT_EQ(here.outcome, 3);
    EXPECT_EQ(Outcomes(here.superseded), (std::vector<int>{0, 1})) << "the ends not yet taken, in order";
  });
  dropped.wait();
  worker.Add("file", [&] {
    log.Add("handed over while here waits");
    return 4;
  });
  log.Add("released");
  held.Release();
  caller.join();
  worker.Add("other", [&] {
    log.Add("other key");
    return 5;
  });
  worker.WaitForIdle();

  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"landed before", "released", "taken before", "here",
                                                   "handed over while here waits", "other key"}));
  const IntWorker::KeyState state = worker.Take("file");
  EXPECT_EQ(Outcomes(state.finished), (std::vector<int>{4})) << "only what ended after the task run here";
  EXPECT_FALSE(state.pending);
}

TEST(BackgroundWorker, TheNewestWaitingTaskOfAKeyWinsAndEveryEndIsKeptInOrderUntilTaken) {
  IntWorker worker("replace");
  std::atomic<int> runs{0};
  auto task = [&](int value) {
    return [&runs, value] {
      runs += 1;
      return value;
    };
  };
  {
    test_support::WorkerStall held("replace", "prefs");
    worker.Add("prefs", task(0), Queue::kReplace);
    held.WaitUntilTaken();
    for (int i = 1; i <= 5; ++i) worker.Add("prefs", task(i), Queue::kReplace);
    // Held: nothing finished, still pending, and looking takes nothing.
    for (int look = 0; look < 2; ++look) {
      const IntWorker::KeyState state = worker.Take("prefs");
      EXPECT_TRUE(state.finished.empty());
      EXPECT_TRUE(state.pending);
    }
    EXPECT_TRUE(worker.Pending("prefs"));
    EXPECT_FALSE(worker.Pending("other"));
  }
  worker.WaitFor("prefs");
  EXPECT_EQ(runs, 2) << "the task taken first and the newest of those that waited";
  for (int i = 6; i <= 8; ++i) worker.Add("prefs", task(i));
  worker.WaitFor("prefs");
  IntWorker::KeyState state = worker.Take("prefs");
  EXPECT_EQ(Outcomes(state.finished), (std::vector<int>{0, 5, 6, 7, 8}));
  EXPECT_FALSE(state.pending);
  EXPECT_TRUE(worker.Take("prefs").finished.empty()) << "an end is taken once";
}

// The task is let go in the middle of a look (between its look at the ends
// and its look at what runs) and ends there if it can: the look must not
// see it neither finished nor pending, or a watch that stops once nothing
// is pending would never hear of it.
TEST(BackgroundWorker, ALookSeesATaskThatEndsMeanwhileEitherFinishedOrPending) {
  IntWorker worker("look");
  test_support::WorkerStall held("look", "file");
  worker.Add("file", [] { return 1; });
  held.WaitUntilTaken();
  held.ReleaseInNextLook();
  const IntWorker::KeyState first = worker.Take("file");
  worker.WaitFor("file");
  const IntWorker::KeyState second = worker.Take("file");
  EXPECT_EQ(Outcomes(first.finished).size() + Outcomes(second.finished).size(), 1u);
  EXPECT_TRUE(first.pending || second.finished.empty()) << "the first look saw the task neither finished nor pending";
}

TEST(BackgroundWorker, WhatIsQueuedRunsBeforeTheWorkerGoesInTheOrderOfEachKey) {
  Log log;
  {
    fw::BackgroundWorker<void> worker("ending");
    for (int i = 0; i < 30; ++i) {
      const std::string key = i % 3 == 0 ? "a" : "b";
      worker.Add(key, [&log, key, i] { log.Add(key + std::to_string(i)); });
    }
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 30; ++i) expected.push_back((i % 3 == 0 ? "a" : "b") + std::to_string(i));
  EXPECT_EQ(log.Lines(), expected);
}

// A task that throws, on the worker's thread or on the thread of a caller
// of Flush: a failed end of its key, the key free at once, the next task of
// the key runs.
TEST(BackgroundWorker, ATaskThatThrowsIsAFailedEndAndLeavesItsKeyFree) {
  for (const bool inFlush : {false, true}) {
    SCOPED_TRACE(inFlush ? "run by the caller of Flush" : "run on the worker's thread");
    IntWorker worker("throwing");
    // For Flush, the worker's thread is held on another key, so the caller
    // of Flush takes the task; the task lets the worker go.
    std::optional<test_support::WorkerStall> held;
    if (inFlush) {
      held.emplace("throwing", "other");
      worker.Add("other", [] { return 0; });
      held->WaitUntilTaken();
    }
    std::thread::id ranOn;
    worker.Add("file", [&]() -> int {
      ranOn = std::this_thread::get_id();
      if (held) held->Release();
      throw std::runtime_error("the disk is on fire");
    });
    worker.Add("file", [] { return 2; });
    if (inFlush) {
      EXPECT_NO_THROW(worker.Flush());
      EXPECT_EQ(ranOn, std::this_thread::get_id());
      ASSERT_FALSE(worker.Pending("file")) << "the key is still held after Flush";
    }
    worker.WaitFor("file");
    const IntWorker::KeyState state = worker.Take("file");
    ASSERT_EQ(state.finished.size(), 2u);
    EXPECT_TRUE(state.finished[0].Failed());
    EXPECT_FALSE(state.finished[0].outcome);
    EXPECT_EQ(FailureText(state.finished[0].failure), "the disk is on fire");
    EXPECT_FALSE(state.finished[1].Failed());
    EXPECT_EQ(state.finished[1].outcome, 2);
    EXPECT_FALSE(state.pending);
  }

  // A worker of void keeps only its failures.
  fw::BackgroundWorker<void> quiet("quiet");
  quiet.Add("file", [] {});
  quiet.Add("file", [] { throw std::runtime_error("no room"); });
  quiet.Add("file", [] {});
  quiet.WaitFor("file");
  const fw::BackgroundWorker<void>::KeyState state = quiet.Take("file");
  ASSERT_EQ(state.finished.size(), 1u);
  EXPECT_EQ(FailureText(state.finished[0].failure), "no room");
}

// What the task run here throws reaches the caller; the key is free again
// and the ends it would have superseded stay kept.
TEST(BackgroundWorker, WhatATaskRunHereThrowsReachesItsCaller) {
  IntWorker worker("run here throws");
  worker.Add("file", [] { return 1; });
  worker.WaitFor("file");
  EXPECT_THROW(worker.RunHere("file", []() -> int { throw std::runtime_error("read-only"); }), std::runtime_error);
  EXPECT_FALSE(worker.Pending("file"));
  worker.Add("file", [] { return 2; });
  worker.WaitFor("file");
  EXPECT_EQ(Outcomes(worker.Take("file").finished), (std::vector<int>{1, 2}));
  EXPECT_EQ(worker.RunHere("file", [] { return 3; }).outcome, 3);
}

// A RunHere inside a task of its own key would wait for itself: it throws
// instead, wherever that task runs. Of another key, or of the same key of
// another worker, it runs.
TEST(BackgroundWorker, ARunHereInsideATaskOfItsOwnKeyIsRefused) {
  enum class Where { kWorkerThread, kFlush, kRunHere };
  struct Case {
    const char* what;
    Where where;
    const char* innerKey;
    bool otherWorker;
    bool refused;
  } cases[] = {
      {"on the worker's thread", Where::kWorkerThread, "file", false, true},
      {"in a task Flush runs", Where::kFlush, "file", false, true},
      {"in another RunHere", Where::kRunHere, "file", false, true},
      {"of another key, on the worker's thread", Where::kWorkerThread, "other", false, false},
      {"of another key, in another RunHere", Where::kRunHere, "other", false, false},
      {"of another worker's same key, in another RunHere", Where::kRunHere, "file", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IntWorker worker("nested");
    IntWorker another("another");
    IntWorker& innerWorker = c.otherWorker ? another : worker;
    std::string refusal;
    auto task = [&]() -> int {
      try {
        return innerWorker.RunHere(c.innerKey, [] { return 7; }).outcome;
      } catch (const std::logic_error& e) {
        refusal = e.what();
        throw;
      }
    };
    std::optional<test_support::WorkerStall> held;
    std::vector<IntWorker::Ended> ends;
    switch (c.where) {
      case Where::kWorkerThread:
        worker.Add("file", task);
        worker.WaitFor("file");
        ends = worker.Take("file").finished;
        break;
      case Where::kFlush:
        // The worker's thread is held on another key until the caller of
        // Flush has run the task.
        held.emplace("nested", "hold");
        worker.Add("hold", [] { return 0; });
        held->WaitUntilTaken();
        worker.Add("file", [&] {
          // Let go however the task ends.
          struct LetGo {
            test_support::WorkerStall& stall;
            ~LetGo() { stall.Release(); }
          } letGo{*held};
          return task();
        });
        worker.Flush();
        ends = worker.Take("file").finished;
        break;
      case Where::kRunHere:
        try {
          ends.push_back(IntWorker::Ended{worker.RunHere("file", task).outcome, nullptr});
        } catch (const std::logic_error&) {
          ends.push_back(IntWorker::Ended{std::nullopt, std::current_exception()});
        }
        break;
    }
    ASSERT_EQ(ends.size(), 1u);
    if (c.refused) {
      EXPECT_TRUE(ends[0].Failed());
      EXPECT_NE(refusal.find("RunHere of key \"file\" inside a task of that key"), std::string::npos) << refusal;
      EXPECT_NE(refusal.find("\"nested\""), std::string::npos) << refusal;
    } else {
      EXPECT_EQ(ends[0].outcome, 7);
      EXPECT_EQ(refusal, "");
    }
    EXPECT_FALSE(worker.Pending("file"));
    EXPECT_EQ(worker.RunHere("file", [] { return 8; }).outcome, 8) << "the key is free";
  }
}

}  // namespace
