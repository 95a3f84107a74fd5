#include "framework/ui/Timer.h"

#include "framework/ui/Backend.h"

namespace fw {

Timer::~Timer() {
  *alive_ = false;
  Disarm();
}

void Timer::SetMode(int mode) {
  mode_ = mode;
  if (mode_ == kModeSingle || mode_ == kModeMultiple) {
    missedWhileInAction_ = false;
    Arm();
  } else {
    Disarm();
  }
}

void Timer::SetPeriod(int milliseconds) {
  period_ = milliseconds < 0 ? 0 : milliseconds;
  if (mode_ == kModeSingle || mode_ == kModeMultiple) Arm();
}

void Timer::Arm() {
  CurrentBackend().ScheduleTimer(*this, period_);
  scheduled_ = true;
}

void Timer::Disarm() {
  if (scheduled_ && HasBackend()) CurrentBackend().CancelTimer(*this);
  scheduled_ = false;
}

void Timer::Fire() {
  scheduled_ = false;
  if (mode_ != kModeSingle && mode_ != kModeMultiple) return;
  if (inAction_) {
    // A nested pass of the loop (DoEvents inside the Action) must not run the
    // Action again; a repeating timer waits for its next beat, a single shot
    // is delivered once the running Action returns.
    if (mode_ == kModeMultiple)
      Arm();
    else
      missedWhileInAction_ = true;
    return;
  }
  if (mode_ == kModeSingle)
    mode_ = kModeOff;
  else
    Arm();
  std::shared_ptr<bool> alive = alive_;
  inAction_ = true;
  struct Leave {
    Timer* t;
    std::shared_ptr<bool> alive;
    ~Leave() {
      if (*alive) t->inAction_ = false;
    }
  } leave{this, alive};
  Event_Action();
  if (!*alive) return;
  inAction_ = false;
  if (missedWhileInAction_) {
    missedWhileInAction_ = false;
    if (mode_ == kModeSingle) {
      CurrentBackend().ScheduleTimer(*this, 0);
      scheduled_ = true;
    }
  }
}

}  // namespace fw
