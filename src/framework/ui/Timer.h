// Timers on the event loop.
//
// Mode 0 is off, 1 fires once, 2 fires every Period milliseconds. Period 0
// fires whenever the loop is idle. Setting Mode (even to its current value)
// or Period of a running timer restarts the countdown. A single shot turns
// itself off before its Action runs, so the Action can arm it again. While an
// Action runs (and calls App DoEvents, for instance) that same timer never
// fires again inside it: a repeating timer skips the beat, a single shot
// armed again fires once the Action has returned. Destroying a timer cancels
// it.
#pragma once

#include <functional>
#include <memory>

namespace fw {

class Timer {
 public:
  static constexpr int kModeOff = 0;
  static constexpr int kModeSingle = 1;
  static constexpr int kModeMultiple = 2;

  Timer() = default;
  virtual ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int Mode() const { return mode_; }
  void SetMode(int mode);
  int Period() const { return period_; }
  void SetPeriod(int milliseconds);  // below 0 counts as 0

  // The owner's handler of the Action event.
  std::function<void()> Action;
  // The class's own handler; the default raises Action.
  virtual void Event_Action() {
    if (Action) Action();
  }

  // For backends: the countdown armed by ScheduleTimer has run out.
  void Fire();
  bool InAction() const { return inAction_; }

 private:
  void Arm();
  void Disarm();

  int mode_ = kModeOff;
  int period_ = 1000;
  bool inAction_ = false;
  bool missedWhileInAction_ = false;
  bool scheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace fw
