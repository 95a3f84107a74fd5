/*
 * Works out rendering parameters that come from sizes and timings: the blur amount, the wire-frame
 * distance, the resolution cap, the contrast and edge channel maps, and the dynamic-resolution
 * step. Every channel map starts as the identity and is reshaped by the effects library's Contrast
 * and Invert. ChooseResolution uses ResolutionCap as its upper bound and returns the
 * low-resolution state the caller is to keep for the next call.
 */
#include "puzzle/RenderRules.h"

#include <algorithm>
#include <limits>

#include "effects/ImagePlayEffectsLibrary.h"
#include "framework/Core.h"

namespace RenderRules {

namespace {

// A 256-entry map that sends every channel value to itself; each map below is built from it.
std::vector<int32_t> Identity() {
  std::vector<int32_t> map(256);
  for (int32_t i = 0; i < 256; ++i) map[static_cast<size_t>(i)] = i;
  return map;
}

}  // namespace

// Example: width 700 gives (700 - 300) / 200 = 2; widths of 500 and below give 1 or less, so the
// result is 1.
int32_t BlurAmount(int32_t width) { return std::max(1, fw::Int((static_cast<double>(width) - 300) / 200)); }

int32_t WireFrameDistance(int32_t width) {
  if (width > 400) return 3;
  if (width == 400) return 2;
  return 1;
}

int32_t ResolutionCap(int32_t maximumResolution, int32_t largestSide) {
  // Example: 1234 becomes 1200 + 200 = 1400. The sum is done in 64 bits, so a value near the int32
  // maximum saturates instead of wrapping.
  const int32_t cap = fw::SaturateInt32(int64_t(maximumResolution / 100) * 100 + 200);
  return largestSide > 0 ? std::min(cap, largestSide) : cap;
}

std::optional<std::vector<int32_t>> ContrastModeMap(int32_t contrastMode) {
  using ImagePlayEffectsLibrary::Contrast;
  using ImagePlayEffectsLibrary::Invert;
  std::vector<int32_t> map = Identity();
  switch (contrastMode) {
    case 0: Contrast(map, 8000, 136); break;
    case 1: Contrast(map, 8000, 127); break;
    case 2:
      Invert(map, 0);
      Contrast(map, 8000, 125);
      break;
    // Any other mode returns before the identity map is used.
    default: return std::nullopt;
  }
  return map;
}

std::vector<int32_t> WireFrameEdgeMap() {
  std::vector<int32_t> map = Identity();
  ImagePlayEffectsLibrary::Contrast(map, 100, 255);
  ImagePlayEffectsLibrary::Contrast(map, 500, 0);
  return map;
}

bool ControllerRuns(bool dynamicResolution, double lastRenderTime, double lastLastRenderTime) {
  return dynamicResolution && lastRenderTime != 0 && lastLastRenderTime != 0;
}

ResolutionDecision ChooseResolution(const ResolutionInput& in) {
  ResolutionDecision out{in.width, in.lastLowRes, in.lastResolutionChange};
  const int32_t cap = ResolutionCap(in.maximumResolution, in.largestSide);
  // Without noHighRes the cap is used as is, and the low-resolution state passes through
  // unchanged.
  if (!in.noHighRes) {
    out.size = cap;
    return out;
  }
  int32_t z = in.width;
  // Resumes from the last low resolution, raised to at least kSmallestLowRes.
  if (in.lastLowRes > 0) z = std::max(in.lastLowRes, kSmallestLowRes);
  const double average = fw::Int((in.lastRenderTime + in.lastLastRenderTime) / 2);
  // The subtraction is done in 64 bits, so a tick difference cannot overflow.
  if (int64_t(in.ticksNow) - in.lastResolutionChange >= kTicksBetweenSteps) {
    // Example: z 600 with an average of 45000 steps down to 500.
    if (average > kShrinkAboveMicroseconds && z > kSmallestLowRes) {
      z -= kResolutionStep;
      out.lastResolutionChange = in.ticksNow;
    } else if (in.lastRenderTime < kGrowBelowMicroseconds && in.lastLastRenderTime < kGrowBelowMicroseconds) {
      // Growth stops at the cap. Example: z 1350 with cap 1400 gives 1400. A step taken at the cap
      // still resets the tick count.
      z = fw::SaturateInt32(std::min<int64_t>(int64_t(z) + kResolutionStep, cap));
      out.lastResolutionChange = in.ticksNow;
    }
  }
  // z is recorded even when no step was taken.
  out.lastLowRes = z;
  out.size = z;
  return out;
}

}  // namespace RenderRules
