/*
 * Arithmetic for the instructions overlay and the sound controls, kept apart from any drawing or
 * window state. The zoom step and zoom rectangle are used together: the step turns ticks into a
 * progress, and the rectangle blends the button's rectangle into the window's at that progress.
 */
#include "browser/OverlayGeometry.h"

#include <algorithm>

#include "framework/Core.h"

ZoomStep InstructionsZoomStep(bool opening, int32_t endTick, int32_t now, int32_t duration) {
  ZoomStep s;
  // A zero or negative duration jumps straight to the end, so the division below never divides by
  // zero.
  if (duration <= 0) {
    s.progress = opening ? 1 : 0;
    s.last = true;
    return s;
  }
  // Example: duration 20, endTick 1000, now 990 gives left 0.5, so an opening zoom is at progress
  // 0.5.
  const double left = static_cast<double>(endTick - now) / duration;
  if (opening) {
    s.progress = 1 - left;
    if (s.progress >= 1) {
      s.progress = 1;
      s.last = true;
    }
  } else {
    s.progress = left;
    if (s.progress <= 0) {
      s.progress = 0;
      s.last = true;
    }
  }
  return s;
}

fw::Rect InstructionsZoomRect(double p, int32_t windowWidth, int32_t windowHeight, const fw::Rect& b) {
  fw::Rect r;
  // Example: at 0.5, a 40 by 40 button at 200, 10 in an 800 by 600 window gives 100, 5, 420 by
  // 320.
  r.Left = fw::Int(b.Left * (1 - p));
  r.Top = fw::Int(b.Top * (1 - p));
  r.Width = fw::Int(windowWidth * p + b.Width * (1 - p));
  r.Height = fw::Int(windowHeight * p + b.Height * (1 - p));
  return r;
}

InstructionsFit FitInstructions(int32_t canvasWidth, int32_t canvasHeight, int32_t pictureWidth, int32_t pictureHeight) {
  InstructionsFit f;
  if (pictureWidth <= 0 || pictureHeight <= 0) return f;
  const double s = std::min(static_cast<double>(canvasHeight) / pictureHeight,
                            static_cast<double>(canvasWidth - 10) / pictureWidth);
  // A canvas too small for any positive scale gets the all-zero fit.
  if (!(s > 0)) return f;
  f.width = fw::Int(s * pictureWidth);
  f.height = fw::Int(s * pictureHeight);
  f.left = fw::Int(canvasWidth / 2.0 - f.width / 2.0);
  f.top = canvasHeight - f.height;
  return f;
}

std::string InstructionsVersionText(int32_t major, int32_t minor, int32_t bug) {
  std::string v = " " + fw::Str(int64_t{major}) + "." + fw::Str(int64_t{minor});
  if (bug > 0) v += "." + fw::Str(int64_t{bug});
  return v;
}

int32_t SoundVolumeFromX(int32_t x, int32_t sliderWidth) {
  // A slider of no width gives 100 for any x right of 0, else 0.
  if (sliderWidth <= 0) return x > 0 ? 100 : 0;
  return fw::Int(std::min(100.0, std::max(0.0, static_cast<double>(x) / sliderWidth * 100)));
}

VolumeIcon VolumeIconFor(int32_t volume) {
  if (volume <= 0) return VolumeIcon::Off;
  if (volume <= 50) return VolumeIcon::Low;
  return VolumeIcon::High;
}

int32_t SoundWedgeFill(int32_t width, int32_t volume) {
  return fw::Int(width * (std::clamp(volume, 0, 100) / 100.0));
}
