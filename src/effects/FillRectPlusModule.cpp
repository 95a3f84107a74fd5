#include "effects/FillRectPlusModule.h"

namespace FillRectPlusModule {

std::unique_ptr<fw::RectShape> DrawO;
bool bNotTransparent = false;
fw::Color cFillcolor = 0x000000;

void FillRectPlusSetup(fw::Color colour, double opacity) {
  cFillcolor = colour;
  double f = opacity * 100;
  bNotTransparent = !(f > 0);
  if (!DrawO) DrawO = std::make_unique<fw::RectShape>();
  DrawO->FillColor = colour;
  DrawO->Fill = f;
}

void FillRectPlus(fw::Graphics& g, int x, int y, int w, int h) {
  // Before any setup there is nothing to fill with; a setup without opacity
  // fills nothing (a fully transparent fill changes no pixel).
  if (!DrawO || bNotTransparent) return;
  if (w < 1 || h < 1) return;
  DrawO->X = w / 2.0;
  DrawO->Y = h / 2.0;
  DrawO->Width = w;
  DrawO->Height = h;
  g.DrawObject(*DrawO, x, y);
}

}  // namespace FillRectPlusModule
