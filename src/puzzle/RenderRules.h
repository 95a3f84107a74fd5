// The arithmetic of puzzle rendering that does not need pixels: blur amount,
// wire-frame distance, the channel maps and the dynamic-resolution step.
// Kept apart from the renderer so each rule can be checked with numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace RenderRules {

// Blur amount of a freshly drawn layer: Int((width - 300) / 200), at least 1.
int32_t BlurAmount(int32_t width);

// Distance of the four diagonal copies of the wire frame: 3 above 400
// pixels, 2 at 400, 1 below.
int32_t WireFrameDistance(int32_t width);

// The largest size the controller chooses: MaximumResolution rounded down to
// a hundred, plus 200 (saturating instead of overflowing), but never above
// largestSide when that is given (above 0).
int32_t ResolutionCap(int32_t maximumResolution, int32_t largestSide = 0);

// The posterising map of a contrast mode, built from the identity; none for
// a mode other than 0, 1 or 2.
std::optional<std::vector<int32_t>> ContrastModeMap(int32_t contrastMode);

// The map that hardens the edges after the wire-frame blend: channel values
// up to 127 go to 0, then 6 per step, 149 and more to 255.
std::vector<int32_t> WireFrameEdgeMap();

// The dynamic resolution controller. It acts only when it runs (dynamic
// resolution on and two render times measured).
struct ResolutionInput {
  int32_t width = 0;
  int32_t maximumResolution = 0;
  // The largest side the screens show (0: no bound); the cap never passes it.
  int32_t largestSide = 0;
  bool noHighRes = false;
  int32_t lastLowRes = 0;
  int32_t lastResolutionChange = 0;  // Ticks of the last size step
  int32_t ticksNow = 0;
  double lastRenderTime = 0;      // microseconds
  double lastLastRenderTime = 0;  // microseconds
};
struct ResolutionDecision {
  int32_t size = 0;
  int32_t lastLowRes = 0;
  int32_t lastResolutionChange = 0;
};
bool ControllerRuns(bool dynamicResolution, double lastRenderTime, double lastLastRenderTime);
ResolutionDecision ChooseResolution(const ResolutionInput& in);

// Render times (microseconds) that start a step down or allow a step up, and
// the ticks that must pass between two steps.
inline constexpr double kShrinkAboveMicroseconds = 40000;
inline constexpr double kGrowBelowMicroseconds = 8000;
inline constexpr int32_t kTicksBetweenSteps = 30;
inline constexpr int32_t kSmallestLowRes = 400;
inline constexpr int32_t kResolutionStep = 100;

}  // namespace RenderRules
