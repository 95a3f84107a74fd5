// The thin vertical scroll bar of the level browser: a pill outline as the
// track and a grey pill as the thumb, at the drawing context's retina
// multiple. Value lies in 0 to Maximum; PageStep sizes the thumb.
//
// Event for the owner: ValueChanged(), after every change of Value. The
// bar handles paint, press, drag and wheel itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/ui/Canvas.h"

class cCustomScrollbar : public fw::Canvas {
 public:
  explicit cCustomScrollbar(std::string name = "") : fw::Canvas(std::move(name)) {}

  int32_t Value() const { return mValue; }
  // Clamped into 0 to Maximum; on a change repaints and raises ValueChanged.
  void SetValue(int32_t v) { SetValueClamped(v); }
  int32_t Maximum() const { return mMaximum; }
  // Every set rebuilds the thumb and repaints; Value is not re-clamped.
  void SetMaximum(int32_t v);
  int32_t PageStep() const { return mPageStep; }
  void SetPageStep(int32_t v);

  std::function<void()> ValueChanged;

  void Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& areas) override;
  bool Event_MouseDown(int x, int y) override;
  void Event_MouseDrag(int x, int y) override;
  bool Event_MouseWheel(int x, int y, int deltaX, int deltaY) override;

  // Thumb length in device pixels for a track w x h device pixels.
  static int32_t ThumbLength(int32_t w, int32_t h, int32_t maximum, int32_t pageStep);
  // The value for a thumb centre at p on a travel from iMin to iMax; 0 when
  // there is no travel or nothing to scroll.
  static int32_t ValueAt(double p, int32_t iMin, int32_t iMax, int32_t maximum);
  // The wheel's step for a delta, in notches: 3 and more tripled, 2 doubled.
  static int64_t WheelStep(int32_t delta);
  // How far one notch moves a list whose page is pageStep device pixels at
  // this retina multiple: as far as a toolkit list moves per notch, the page
  // height in points to the power 2/3, in device pixels; at least 1. A
  // one-pixel notch leaves a long list all but unmoved by the wheel.
  static double WheelNotch(int32_t pageStep, int32_t retinaMultiple);
  // The notch of this bar's page at the retina multiple of its last paint.
  double WheelNotch() const { return WheelNotch(mPageStep, retinaMultiple); }
  // The change of Value for a wheel delta: its accelerated notches.
  static int32_t WheelMove(int32_t delta, double notch);

  // Where the last paint put the thumb, in points.
  int32_t ThumbTop() const { return BarY; }
  const fw::PicturePtr& ThumbPicture() const { return pBar; }

 private:
  void BuildBar();
  void SetValueClamped(double v);
  void SetFromPosition(int y);

  fw::PicturePtr pBar;
  // The thumb's length in device pixels; pBar is shorter (and stretched)
  // only when the thumb is longer than any screen shows.
  int32_t barLength_ = 0;
  int32_t mValue = 0;
  int32_t mMaximum = 0;
  int32_t mPageStep = 0;
  int32_t iMin = 0;
  int32_t iMax = 0;
  int32_t BarY = 0;
  double iClickOffset = 0;
  int32_t retinaMultiple = 1;
  int32_t pBarRetinaMultiple = 0;
};
