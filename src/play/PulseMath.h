// The steps of the solved board's frame pulse and of the new-game button's
// glow, and the scale of the button's icon, as small pure functions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/Core.h"

namespace pulse_math {

// One step of the solved frame: the grey moves by the direction, turns at
// white (counting one pulse) and at black. Returns the grey 0 to 255.
inline int32_t SolvePulseStep(double& pulse, double& direction, int32_t& pulseCount) {
  pulse += direction;
  if (pulse > 1) {
    pulseCount += 1;
    pulse = 1;
    direction = -direction;
  } else if (pulse < 0) {
    pulse = 0;
    direction = -direction;
  }
  return std::clamp(fw::Int(pulse * 255), 0, 255);
}

// The frame animation ends once it has come back to white four times.
inline bool SolvePulseDone(int32_t pulseCount) { return pulseCount > 3; }

inline constexpr double kGlowLow = 0.15;
inline constexpr double kGlowHigh = 0.5;
inline constexpr double kGlowStepFloor = 0.035;
inline constexpr double kGlowStepShrink = 0.0005;

// One step of the new-game glow: the opacity moves by the direction and is
// reflected into 0.15 to 0.5; then the step shrinks by 0.0005 down to
// 0.035, keeping its sign. A step within a hair of the floor lands on it,
// so that float drift cannot add a step.
inline void NewGamePulseStep(double& glow, double& direction) {
  glow += direction;
  if (glow > kGlowHigh) {
    glow = kGlowHigh;
    direction = -direction;
  } else if (glow < kGlowLow) {
    glow = kGlowLow;
    direction = -direction;
  }
  const double size = std::fabs(direction);
  if (size > kGlowStepFloor) {
    double smaller = size - kGlowStepShrink;
    if (smaller < kGlowStepFloor + 1e-9) smaller = kGlowStepFloor;
    direction = direction < 0 ? -smaller : smaller;
  }
}

// The icon of the new-game button: a picture at least 18 pixels wide is
// brought to 18 pixels high when it is higher; a narrower one gets its
// larger side to 18.
inline double NewIconFactor(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 1;
  return std::min(std::max(18.0 / width, 1.0), 18.0 / height);
}

}  // namespace pulse_math
