/*
 * Bounds picture sizes by the screens: LargestScreen picks the attached screen with the most
 * device pixels, Fit shrinks a size proportionally into a limit, and FitScreens and LargestSquare
 * apply Fit and min to that screen.
 */
#include "effects/PictureLimits.h"

#include <algorithm>
#include <cmath>

#include "framework/ui/System.h"

namespace PictureLimits {

Size LargestScreen(int32_t retinaMultiple) {
  // 64-bit, so that side times multiple and width times height cannot overflow.
  const int64_t m = std::max<int32_t>(1, retinaMultiple);
  Size best;
  // Below any real area, so the first screen always wins; with no screens the result stays 0 x 0.
  int64_t bestPixels = -1;
  const int n = fw::ScreenCount();
  for (int i = 0; i < n; ++i) {
    const fw::ScreenInfo s = fw::Screen(i);
    const int64_t w = std::max(1, s.Width) * m, h = std::max(1, s.Height) * m;
    if (w * h > bestPixels) {
      bestPixels = w * h;
      best = Size{static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX)),
                  static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX))};
    }
  }
  return best;
}

Size Fit(int32_t width, int32_t height, Size limit) {
  if (width < 1 || height < 1 || limit.width < 1 || limit.height < 1) return Size{width, height};
  if (width <= limit.width && height <= limit.height) return Size{width, height};
  // The tighter side decides, e.g. 4000 x 2000 into 1920 x 1080: f = min(0.48, 0.54) = 0.48,
  // giving 1920 x 960.
  const double f = std::min(double(limit.width) / width, double(limit.height) / height);
  // Rounded down (past the error of the division), so that neither side
  // passes its limit.
  const int32_t w = std::clamp(static_cast<int32_t>(std::floor(width * f + 1e-6)), 1, limit.width);
  const int32_t h = std::clamp(static_cast<int32_t>(std::floor(height * f + 1e-6)), 1, limit.height);
  return Size{w, h};
}

Size FitScreens(int32_t width, int32_t height, int32_t retinaMultiple) {
  return Fit(width, height, LargestScreen(retinaMultiple));
}

int32_t LargestSquare(int32_t retinaMultiple) {
  const Size s = LargestScreen(retinaMultiple);
  return std::min(s.width, s.height);
}

}  // namespace PictureLimits
