#include "play/SlideIn.h"

#include <algorithm>

#include "framework/Core.h"

namespace SlideIn {

int32_t Duration(bool shiftDown) { return shiftDown ? kSlowDurationTicks : kDurationTicks; }

double Progress(int32_t endTick, int32_t now, int32_t duration) {
  if (duration <= 0) return 0;
  double p = (double(endTick) - double(now)) / double(duration);
  return std::clamp(p, 0.0, 1.0);
}

int32_t NewPictureLeft(int32_t width, double progress) { return fw::Int(double(width) * progress); }

}  // namespace SlideIn

namespace CrossFade {

double Progress(int32_t startTick, int32_t now) {
  double q = (double(startTick) - double(now) + kDurationTicks) / double(kDurationTicks);
  return std::clamp(q, 0.0, 1.0);
}

int32_t MaskGrey(double progress) { return std::clamp(fw::Int(progress * 255), 0, 255); }

}  // namespace CrossFade
