/*
 * A label that repaints only when its text changes, and on each paint draws the text twice: first
 * in black one unit lower, then in TextColor on top.
 */
#include "controls/ShadowText.h"

void ShadowText::SetText(const std::string& value) {
  if (fw::TextEquals(value, mText)) return;
  mText = value;
  Refresh(true);
}

void ShadowText::Event_Paint(fw::Graphics& g) {
  g.TextSize = TextSize;
  g.TextFont = TextFont;
  // Centres the text's box vertically, then adds the ascent to reach the baseline.
  int32_t y = fw::Int(g.Height() / 2.0 - g.TextHeight() / 2.0 + g.TextAscent());
  const double w = g.StringWidth(mText);
  int32_t x;
  switch (Align) {
    case 0: x = 1; break;
    case 1: x = fw::Int(g.Width() / 2.0 - w / 2.0); break;
    case 2: x = fw::Int(g.Width() - w - 1); break;
    default:
      x = 0;
      y = 0;
      break;
  }
  g.ForeColor = 0x000000;
  g.DrawString(mText, x, y + 1);
  g.ForeColor = TextColor;
  g.DrawString(mText, x, y);
}
