// A timer that carries one animation's parameters for its owner's Action
// handler, which does all the work. The fields keep their values between
// runs; the owner writes each one it uses before it starts a run.
#pragma once

#include <cstdint>

#include "framework/ui/Timer.h"

class AnimationTimer : public fw::Timer {
 public:
  int32_t AnimDuration = 0;  // ticks
  int32_t AnimEndTick = 0;   // tick count at which the run ends
  bool AnimOut = false;
};
