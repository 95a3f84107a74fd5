// A one-line label drawn with a black copy of itself one unit lower. It
// keeps no picture and no background: each paint draws the text afresh,
// so the parent shows around the letters and a resized label re-centres
// at its next paint.
#pragma once

#include <string>

#include "controls/DrawIntoCanvas.h"
#include "framework/Core.h"

class ShadowText : public DrawIntoCanvas {
 public:
  explicit ShadowText(std::string name = "") : DrawIntoCanvas(std::move(name)) {}

  const std::string& Text() const { return mText; }
  // Stores and repaints only when the text differs (the system's text
  // comparison, which ignores ASCII case).
  void SetText(const std::string& value);

  // Read by every paint; setting them repaints nothing.
  int32_t Align = 0;  // 0 left, 1 centred, 2 right; others: baseline on the top edge at x 0
  std::string TextFont;
  int32_t TextSize = 13;
  fw::Color TextColor = 0xFFFFFF;

  using DrawIntoCanvas::Event_Paint;
  // The label draws itself, so its owner gets no Paint.
  void Event_Paint(fw::Graphics& g) override;

 private:
  std::string mText;
};
