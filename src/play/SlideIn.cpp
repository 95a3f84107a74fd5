/*
 * Computes how far the slide-in and the cross-fade have progressed from tick counts, each clamped
 * to 0 to 1, and draws one frame of either. The caller recomputes progress every frame and draws
 * until it reaches 0.
 */
#include "play/SlideIn.h"

#include <algorithm>

#include "framework/Core.h"

namespace SlideIn {

int32_t Duration(bool shiftDown) { return shiftDown ? kSlowDurationTicks : kDurationTicks; }

double Progress(int32_t endTick, int32_t now, int32_t duration) {
  // A duration of zero or less returns 0 at once, which is the final frame, and avoids dividing by
  // zero.
  if (duration <= 0) return 0;
  // The arithmetic is done in double so the subtraction cannot overflow. For example, endTick 100,
  // now 94 and duration 15 give 6/15 = 0.4.
  double p = (double(endTick) - double(now)) / double(duration);
  return std::clamp(p, 0.0, 1.0);
}

// For example, width 400 at progress 0.4 puts the new picture at 160 and the old one at -240.
int32_t NewPictureLeft(int32_t width, double progress) { return fw::Int(double(width) * progress); }

void DrawFrame(fw::Graphics& g, const fw::PicturePtr& oldPicture, const fw::PicturePtr& newPicture, double progress,
               fw::Color outline) {
  int32_t w = g.Width();
  int32_t h = g.Height();
  int32_t x = NewPictureLeft(w, progress);
  g.AntiAlias = false;
  if (oldPicture) g.DrawPicture(oldPicture, x - w, 0, w, h, 0, 0, oldPicture->Width(), oldPicture->Height());
  if (newPicture) g.DrawPicture(newPicture, x, 0, w, h, 0, 0, newPicture->Width(), newPicture->Height());
  g.ForeColor = outline;
  g.PenWidth = 1;
  g.PenHeight = 1;
  g.DrawRect(0, 0, w, h);
}

}  // namespace SlideIn

namespace CrossFade {

double Progress(int32_t startTick, int32_t now) {
  // For example, start 100 and now 106 give (100 - 106 + 15) / 15 = 0.6.
  double q = (double(startTick) - double(now) + kDurationTicks) / double(kDurationTicks);
  return std::clamp(q, 0.0, 1.0);
}

int32_t MaskGrey(double progress) { return std::clamp(fw::Int(progress * 255), 0, 255); }

void DrawFrame(fw::Graphics& g, const fw::PicturePtr& oldLook, const fw::PicturePtr& newLook, double progress) {
  int32_t w = g.Width();
  int32_t h = g.Height();
  g.AntiAlias = false;
  if (oldLook) g.DrawPicture(oldLook, 0, 0, w, h, 0, 0, oldLook->Width(), oldLook->Height(), false);
  if (newLook) {
    // At progress 0.6 the grey is 153, so the opacity is (255 - 153) / 255 = 0.4.
    double opacity = (255 - MaskGrey(progress)) / 255.0;
    g.DrawPictureAlpha(newLook.get(), 0, 0, w, h, 0, 0, newLook->Width(), newLook->Height(), opacity);
  }
  // Anti-aliasing is switched back on once the frame is drawn.
  g.AntiAlias = true;
}

}  // namespace CrossFade
