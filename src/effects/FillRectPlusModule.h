// Translucent rectangle fills through one shared shape.
#pragma once

#include <memory>

#include "framework/Graphics.h"

namespace FillRectPlusModule {

// The shared shape (null until the first setup), the opacity flag and the
// colour of the last setup.
extern std::unique_ptr<fw::RectShape> DrawO;
extern bool bNotTransparent;
extern fw::Color cFillcolor;

// Remembers colour and opacity (0 to 1) for every following FillRectPlus.
void FillRectPlusSetup(fw::Color colour, double opacity);

// Fills (x, y, w, h) with the remembered colour at the remembered opacity.
// Nothing before any setup, for a size below 1, or for an opacity <= 0.
void FillRectPlus(fw::Graphics& g, int x, int y, int w, int h);

}  // namespace FillRectPlusModule
