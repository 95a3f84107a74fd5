/*
 * Holds the level browser's pure arithmetic. SlideStep turns the remaining ticks into a weight and
 * interpolated Lefts, and the Open and Closed helpers give the endpoints of that slide.
 * PanelWheelStep scales wheel deltas, RunPreviewPass renders thumbnails within a tick budget, and
 * ShuffledOrder supplies a random visiting order.
 */
#include "browser/LevelBrowserMath.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>

#include "framework/Core.h"

namespace LevelBrowser {

SlideFrame SlideStep(bool opening, int32_t remaining, int32_t duration, int32_t sourceX, int32_t targetX,
                     int32_t sourceY, int32_t targetY) {
  SlideFrame f;
  // A zero duration has nothing to run: the slide ends at once.
  const double t = duration > 0 ? double(remaining) / duration : 0.0;
  if (opening) {
    // When opening, w falls as remaining runs down. For example, remaining 10 of a duration of 20
    // gives w 0.5.
    f.w = t;
    if (f.w <= 0) {
      f.w = 0;
      f.ended = true;
    }
  } else {
    // When closing, w rises toward 1 instead, so the same remaining count yields the mirrored
    // position.
    f.w = 1 - t;
    if (f.w >= 1) {
      f.w = 1;
      f.ended = true;
    }
  }
  // A step that comes late (the timer held back) never overshoots the end.
  f.w = std::clamp(f.w, 0.0, 1.0);
  // Example: w 0.25 with sourceX 800 and targetX 200 gives 0.25*800 + 0.75*200 = 350.
  f.levelsLeft = fw::Round(sourceX * f.w + targetX * (1 - f.w));
  f.gameLeft = fw::Round(sourceY * f.w + targetY * (1 - f.w));
  return f;
}

int32_t OpenBrowserLeft(int32_t windowWidth, int32_t browserWidth) {
  return fw::Int(windowWidth / 2.0 - browserWidth / 2.0);
}

// Widening to 64 bits keeps the negation from overflowing before saturation. A width of 500 gives
// -519.
int32_t OpenGameLeft(int32_t gameWidth) { return fw::SaturateInt32(-(int64_t(gameWidth) + 19)); }

int32_t PanelWheelStep(int32_t deltaY) {
  int64_t d = deltaY;
  // Example: -4 becomes -12, 2 becomes 4, and 1, 0 and -1 stay as they are.
  if (std::llabs(d) > 2)
    d *= 3;
  else if (std::llabs(d) > 1)
    d *= 2;
  return fw::SaturateInt32(d);
}

int32_t RunPreviewPass(const std::vector<int32_t>& order, const std::function<bool(int32_t)>& render,
                       const std::function<int32_t()>& now, int32_t budget) {
  const int32_t start = now();
  int32_t rendered = 0;
  for (int32_t index : order) {
    if (!render(index)) continue;
    ++rendered;
    // The budget is checked only after a successful render, so one render may run past it. The
    // 64-bit subtraction keeps a large tick difference from overflowing.
    if (int64_t(now()) - start > budget) break;
  }
  return rendered;
}

std::vector<int32_t> ShuffledOrder(int32_t count) {
  std::vector<int32_t> order(std::max(count, 0));
  std::iota(order.begin(), order.end(), 0);
  // A single engine is seeded once per process and shared by every call.
  static std::mt19937 engine{std::random_device{}()};
  std::shuffle(order.begin(), order.end(), engine);
  return order;
}

}  // namespace LevelBrowser
