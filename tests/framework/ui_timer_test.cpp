// Timer rules under the headless clock.
#include <memory>

#include "framework/Clock.h"
#include "framework/ui/Timer.h"
#include "ui_test_support.h"

namespace {

using fw::Timer;

// The fixture gets a fresh headless backend per test, so the clock starts at zero and fired times
// compare directly with the amounts advanced.
class TimerTest : public HeadlessTest {
 protected:
  int64_t NowMs() const { return fw::Microseconds() / 1000; }
};

// Inside its Action a single shot already reads mode 0. Re-arming it twice gives firings at 100,
// 200 and 300 ms. After that the timer stays off for the rest of the 1000 ms.
TEST_F(TimerTest, SingleShotIsOffInsideItsActionAndCanArmItselfAgain) {
  Timer t;
  std::vector<int64_t> firedAt;
  std::vector<int> modeSeen;
  t.Action = [&] {
    modeSeen.push_back(t.Mode());
    firedAt.push_back(NowMs());
    if (firedAt.size() < 3) t.SetMode(Timer::kModeSingle);
  };
  t.SetPeriod(100);
  t.SetMode(Timer::kModeSingle);
  hb.Advance(1000);
  EXPECT_EQ(firedAt, (std::vector<int64_t>{100, 200, 300}));
  EXPECT_EQ(modeSeen, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(t.Mode(), 0);
}

// Each touch happens at 60 ms and restarts the 100 ms countdown, so the timer fires at 160 and not
// 100. Advancing 99 ms reaches 159 with nothing fired, and one more millisecond fires it.
TEST_F(TimerTest, SettingModeOrPeriodRestartsTheCountdown) {
  struct Case {
    const char* what;
    int mode;
    std::function<void(Timer&)> touch;
  };
  const Case cases[] = {
      {"single, same mode again", Timer::kModeSingle, [](Timer& t) { t.SetMode(Timer::kModeSingle); }},
      {"repeating, same mode again", Timer::kModeMultiple, [](Timer& t) { t.SetMode(Timer::kModeMultiple); }},
      {"single, same period again", Timer::kModeSingle, [](Timer& t) { t.SetPeriod(100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Timer t;
    std::vector<int64_t> firedAt;
    t.Action = [&] { firedAt.push_back(NowMs()); };
    int64_t start = NowMs();
    t.SetPeriod(100);
    t.SetMode(c.mode);
    hb.Advance(60);
    c.touch(t);
    hb.Advance(99);
    EXPECT_TRUE(firedAt.empty());
    hb.Advance(1);
    ASSERT_EQ(firedAt.size(), 1u);
    EXPECT_EQ(firedAt[0] - start, 160);
    t.SetMode(Timer::kModeOff);
  }
}

// Trace: b fires at 10 ms and turns c off before c's first due time at 20. a repeats at 30 and 60,
// and 65 ms ends before 90, which leaves "baa".
TEST_F(TimerTest, TimersComeDueInOrderAndOffStopsThem) {
  Timer a, b, c;
  std::string order;
  a.Action = [&] { order += 'a'; };
  b.Action = [&] {
    order += 'b';
    c.SetMode(Timer::kModeOff);
  };
  c.Action = [&] { order += 'c'; };
  a.SetPeriod(30);
  b.SetPeriod(10);
  c.SetPeriod(20);
  a.SetMode(Timer::kModeMultiple);
  b.SetMode(Timer::kModeSingle);
  c.SetMode(Timer::kModeMultiple);
  hb.Advance(65);
  EXPECT_EQ(order, "baa");
}

// With period zero a timer runs once in every loop pass. Two RunPending calls and one DoEvents
// pass give the repeating timer three runs and the single shot one.
TEST_F(TimerTest, PeriodZeroRunsAtEveryPassOfTheLoop) {
  Timer idle, once;
  int idleRuns = 0, onceRuns = 0;
  idle.Action = [&] { ++idleRuns; };
  once.Action = [&] { ++onceRuns; };
  idle.SetPeriod(0);
  once.SetPeriod(0);
  idle.SetMode(Timer::kModeMultiple);
  once.SetMode(Timer::kModeSingle);
  hb.RunPending();
  hb.RunPending();
  fw::Application app;
  app.DoEvents();
  EXPECT_EQ(idleRuns, 3);
  EXPECT_EQ(onceRuns, 1);
  // Idle timers never stop the clock from moving on.
  hb.Advance(100);
  // The repeating idle timer keeps running in the passes made while the clock moves 100 ms.
  EXPECT_GE(idleRuns, 6);
  EXPECT_EQ(fw::Microseconds() / 1000, 100 + 16);
}

TEST_F(TimerTest, AnActionThatCallsDoEventsIsNeverEnteredAgain) {
  fw::Application app;
  Timer repeating, other, rearmed;
  int depth = 0, maxDepth = 0, repeatingRuns = 0, otherRuns = 0;
  std::vector<std::string> log;
  other.Action = [&] { ++otherRuns; };
  other.SetPeriod(10);
  other.SetMode(Timer::kModeMultiple);
  // Each of its five DoEvents passes lets time run past its 10 ms period. maxDepth must still stay
  // 1, because a running timer is not entered again, while `other` keeps firing.
  repeating.Action = [&] {
    ++repeatingRuns;
    maxDepth = std::max(maxDepth, ++depth);
    for (int i = 0; i < 5; ++i) app.DoEvents();  // 5 ticks: several periods
    --depth;
  };
  repeating.SetPeriod(10);
  repeating.SetMode(Timer::kModeMultiple);
  // On its first run this timer re-arms itself and pumps the loop. The log must hold only flat
  // enter/leave pairs, and the second run comes at the RunPending below.
  rearmed.Action = [&] {
    log.push_back("enter");
    if (log.size() == 1) {
      rearmed.SetMode(Timer::kModeSingle);  // due again during the passes below
      for (int i = 0; i < 3; ++i) app.DoEvents();
    }
    log.push_back("leave");
  };
  rearmed.SetPeriod(5);
  rearmed.SetMode(Timer::kModeSingle);

  hb.Advance(100);
  hb.RunPending();  // the single shot missed inside its Action comes now
  EXPECT_EQ(maxDepth, 1);
  EXPECT_GE(repeatingRuns, 2);
  EXPECT_GT(otherRuns, repeatingRuns);  // other timers do run inside the passes
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave", "enter", "leave"}));
}

TEST_F(TimerTest, DestroyingATimerCancelsIt) {
  int runs = 0;
  {
    auto t = std::make_unique<Timer>();
    t->Action = [&] { ++runs; };
    t->SetPeriod(10);
    t->SetMode(Timer::kModeMultiple);
    // The 15 ms advance fires it once, at 10 ms. Once the scope destroys it, the next 100 ms add
    // no runs.
    hb.Advance(15);
  }
  hb.Advance(100);
  EXPECT_EQ(runs, 1);

  // A timer may also go inside its own Action.
  auto self = std::make_unique<Timer>();
  // Resetting the owning pointer destroys the timer inside its own Action. The test expects
  // exactly one run from it and no firing afterwards.
  self->Action = [&] {
    ++runs;
    self.reset();
  };
  self->SetPeriod(10);
  self->SetMode(Timer::kModeMultiple);
  hb.Advance(100);
  EXPECT_EQ(runs, 2);
}

}  // namespace
