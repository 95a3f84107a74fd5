// The one-shot timer behind cButtonBlack::Push(False): when it fires it
// pushes its target at once, so the button is seen pressed before Action.
#pragma once

#include "framework/ui/Timer.h"

class cButtonBlack;

class DelayPush : public fw::Timer {
 public:
  // Not owned: the button owns this timer, and destroying the timer (with
  // the button) cancels a pending shot, so the target outlives every shot.
  cButtonBlack* Target = nullptr;

  void Event_Action() override;
};
