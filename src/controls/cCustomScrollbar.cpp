/*
 * Sizes, places and moves the thumb of a vertical scroll bar. BuildBar draws the thumb picture in
 * device pixels from the current size, Maximum and PageStep. Each paint rebuilds it when the
 * retina multiple changes, derives the travel of the thumb's centre (iMin to iMax, in points) and
 * the thumb's top BarY from Value, and draws it. Presses, drags and the wheel all end in
 * SetValueClamped, using the travel of the last paint.
 */
#include "controls/cCustomScrollbar.h"

#include <algorithm>
#include <cmath>

#include "effects/PictureLimits.h"
#include "effects/RetinaSupport.h"
#include "framework/Core.h"

// Example: h 400, maximum 1000 and pageStep 200 give 400 * 100 / 1000 = 40; a page of 400 over a
// maximum of 100 gives 400 - 100 = 300. The result is kept between w and h, and h wins when w is
// larger.
int32_t cCustomScrollbar::ThumbLength(int32_t w, int32_t h, int32_t maximum, int32_t pageStep) {
  int32_t L;
  if (pageStep <= 0)
    L = w;  // no page size to scale by: the shortest thumb
  else if (maximum < pageStep)
    L = fw::Int(h - h * (static_cast<double>(maximum) / pageStep));
  else
    L = fw::Int(h * ((pageStep / 2.0) / maximum));
  return std::min(std::max(L, w), h);
}

int32_t cCustomScrollbar::ValueAt(double p, int32_t iMin, int32_t iMax, int32_t maximum) {
  if (maximum <= 0 || iMax <= iMin) return 0;
  return fw::Int(maximum * ((p - iMin) / (iMax - iMin)));
}

// Widened to 64 bits so that tripling or negating any Int32 delta cannot overflow.
int64_t cCustomScrollbar::WheelStep(int32_t delta) {
  const int64_t d = delta;
  const int64_t magnitude = d < 0 ? -d : d;
  if (magnitude > 2) return d * 3;
  if (magnitude > 1) return d * 2;
  return d;
}

// Example: pageStep 1000 at multiple 2 is 500 points, and 500^(2/3) is about 63, so one notch
// moves about 126 device pixels.
double cCustomScrollbar::WheelNotch(int32_t pageStep, int32_t retinaMultiple) {
  const int32_t rm = std::max(1, retinaMultiple);
  const double pagePoints = std::max(0.0, static_cast<double>(pageStep) / rm);
  return std::max(1.0, std::pow(pagePoints, 2.0 / 3.0) * rm);
}

int32_t cCustomScrollbar::WheelMove(int32_t delta, double notch) {
  return fw::Round(static_cast<double>(WheelStep(delta)) * notch);
}

void cCustomScrollbar::SetMaximum(int32_t v) {
  mMaximum = v;
  BuildBar();
  Refresh(true);
}

void cCustomScrollbar::SetPageStep(int32_t v) {
  mPageStep = v;
  BuildBar();
  Refresh(true);
}

// Clamped while still a double, then converted; an unchanged value neither repaints nor raises
// ValueChanged.
void cCustomScrollbar::SetValueClamped(double v) {
  const int32_t n = fw::Int(std::min(static_cast<double>(mMaximum), std::max(0.0, v)));
  if (n == mValue) return;
  mValue = n;
  Refresh(true);
  if (ValueChanged) ValueChanged();
}

void cCustomScrollbar::BuildBar() {
  const int32_t rm = retinaMultiple;
  const int32_t w = Width() * rm, h = Height() * rm;
  const int32_t L = ThumbLength(w, h, mMaximum, mPageStep);
  // A degenerate thumb still gets a 1 x 1 picture, so paint has something to draw.
  if (L < 1 || w < 1) {
    pBar = fw::Picture::Create(1, 1);
    barLength_ = 1;
    if (pBar) pBar->Mask(true)->GetGraphics().ClearRect(0, 0, 1, 1);
  } else {
    barLength_ = L;
    // The picture is cut at the tallest screen's height; barLength_ keeps the full length, and
    // paint stretches the picture to it.
    const int32_t made = std::min(L, PictureLimits::LargestScreen(rm).height);
    pBar = fw::Picture::Create(w, made);
    if (pBar) {
      fw::Graphics& mg = pBar->Mask(true)->GetGraphics();
      mg.ClearRect(0, 0, w, made);
      mg.ForeColor = 0x000000;
      mg.FillRoundRect(0, 0, w, made, w, w);
      fw::Graphics& g = pBar->GetGraphics();
      g.ForeColor = 0x7F7F7F;
      g.FillRect(0, 0, w, made);
    }
  }
  pBarRetinaMultiple = rm;
}

void cCustomScrollbar::Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& /*areas*/) {
  retinaMultiple = RetinaSupport::GetRetinaMultiple(g);
  const int32_t rm = retinaMultiple;
  g.ForeColor = 0x3F3F3F;
  g.DrawRoundRect(0, 0, g.Width(), g.Height(), g.Width(), g.Width());
  if (rm != pBarRetinaMultiple) BuildBar();
  if (!pBar) return;
  // Example: Height 200 and a thumb of 80 device pixels at multiple 2 (40 points) give half 20 and
  // a travel from 20 to 180; Value 500 of 1000 puts BarY at 80.
  const double half = barLength_ / static_cast<double>(rm) / 2.0;
  iMin = fw::Int(half);
  iMax = fw::Int(Height() - half);
  BarY = mMaximum != 0 ? fw::Int(static_cast<double>(mValue) / mMaximum * (iMax - iMin)) : 0;
  if (rm == 1 && pBar->Height() == barLength_)
    g.DrawPicture(pBar, 0, BarY);
  else
    g.DrawPicture(pBar, 0, BarY, fw::Int(pBar->Width() / static_cast<double>(rm)),
                  fw::Int(barLength_ / static_cast<double>(rm)), 0, 0, pBar->Width(), pBar->Height());
}

void cCustomScrollbar::SetFromPosition(int y) {
  const double p = std::min<double>(iMax, std::max<double>(iMin, y - iClickOffset));
  SetValueClamped(ValueAt(p, iMin, iMax, mMaximum));
}

bool cCustomScrollbar::Event_MouseDown(int /*x*/, int y) {
  const double thumbHeight = pBar ? barLength_ / static_cast<double>(retinaMultiple) : 0;
  if (pBar && BarY < y && y < BarY + thumbHeight) {
    // Keeps the grab point: a drag at the same y gives p = BarY + iMin + 1, about the current
    // value, so the thumb does not jump.
    iClickOffset = y - BarY - iMin - 1;
  } else {
    // Off the thumb, the value jumps so that the thumb's centre lands on y.
    iClickOffset = 0;
    SetFromPosition(y);
  }
  return true;
}

void cCustomScrollbar::Event_MouseDrag(int /*x*/, int y) { SetFromPosition(y); }

bool cCustomScrollbar::Event_MouseWheel(int /*x*/, int /*y*/, int /*deltaX*/, int deltaY) {
  SetValueClamped(static_cast<double>(mValue) + WheelMove(deltaY, WheelNotch()));
  return true;
}
