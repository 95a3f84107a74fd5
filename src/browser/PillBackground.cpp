/*
 * Builds the pill picture in device pixels: two stretched gradients for the body, the rounded
 * shape through the mask, then two outlines.
 */
#include "browser/PillBackground.h"

#include <algorithm>

#include "effects/ImagePlayEffectsLibrary.h"
#include "framework/Core.h"
#include "framework/Graphics.h"

fw::PicturePtr BuildPillBackground(int32_t w, int32_t h, int32_t multiple) {
  const int32_t m = std::max(1, multiple);
  fw::PicturePtr pic = fw::Picture::Create(w, h);
  if (!pic) return nullptr;
  fw::Graphics& g = pic->GetGraphics();
  // Each gradient is one pixel wide and stretched across the whole width.
  fw::PicturePtr upper = ImagePlayEffectsLibrary::GradientWipe(1, fw::Int(h / 2.0), true, {0x7B7B7B, 0x4A4A4A});
  const int32_t upperHeight = upper ? upper->Height() : 0;
  if (upper) g.DrawPicture(upper, 0, 0, w, upperHeight, 0, 0, upper->Width(), upper->Height());
  // The lower gradient takes whatever height the upper one left, so the two always meet.
  fw::PicturePtr lower = ImagePlayEffectsLibrary::GradientWipe(1, h - upperHeight, true, {0x353535, 0x292929});
  if (lower) g.DrawPicture(lower, 0, h - lower->Height(), w, lower->Height(), 0, 0, lower->Width(), lower->Height());

  fw::Graphics& mg = pic->Mask()->GetGraphics();
  mg.ClearRect(0, 0, w, h);
  mg.ForeColor = 0x000000;
  mg.FillRoundRect(0, 0, w, h, 8 * m, 8 * m);

  g.PenWidth = 2 * m;
  g.PenHeight = 2 * m;
  g.ForeColor = 0x000000;
  // The outlines reach past the picture's edges, so only their inner parts land on it.
  g.DrawRoundRect(-m, -m, w + 2 * m, h + m, 8 * m, 8 * m);
  g.ForeColor = 0x5A5A5A;
  g.DrawRoundRect(-2 * m, -2 * m, w + 4 * m, h + 3 * m, 8 * m, 8 * m);
  // The pen goes back to one pixel.
  g.PenWidth = 1;
  g.PenHeight = 1;
  return pic;
}
