#include "effects/BandedDrawing.h"

#include <algorithm>

#include "effects/RenderPool.h"

namespace effects_internal {

namespace {

// A band draws every shape of the drawing, if only its own rows of them:
// about one band per thread, and never thin ones.
int MinDrawingRows(int width, int height) {
  const int threads = std::max(1, RenderPool::Threads());
  return std::max(2 * RenderPool::MinBandRows(width), (height + threads - 1) / threads);
}

// Whether one side stretches by a power of two (either way): Cairo then
// places every row exactly, whatever rows a drawing covers. Other ratios
// are rounded to fixed point relative to the drawn area, so a band's rows
// could sample a hair away from the same rows of the whole drawing.
bool ExactStretch(int from, int to) {
  if (from <= 0 || to <= 0) return false;
  const int big = std::max(from, to), small = std::min(from, to);
  if (big % small != 0) return false;
  const int ratio = big / small;
  return (ratio & (ratio - 1)) == 0;
}

}  // namespace

void DrawInBands(fw::Picture& picture, const BandDrawing& draw) {
  const int w = picture.Width(), h = picture.Height();
  const int minRows = MinDrawingRows(w, h);
  if (RenderPool::BandCount(h, minRows) <= 1) {
    draw(picture.GetGraphics(), 0, h);
    return;
  }
  const fw::PictureBands bands(picture);
  RenderPool::ForBands(h, minRows, [&](int first, int end) {
    const std::unique_ptr<fw::Graphics> g = bands.Rows(first, end);
    draw(*g, first, end);
  });
}

void DrawStretchedInBands(fw::Picture& target, const fw::Picture& source) {
  const int w = target.Width(), h = target.Height(), sw = source.Width(), sh = source.Height();
  // A picture stretched onto itself is drawn through a copy (its own
  // context knows); bands reading and writing one buffer would not.
  if (&target == &source || source.HasMask() || !ExactStretch(sw, w) || !ExactStretch(sh, h)) {
    target.GetGraphics().DrawPicture(&source, 0, 0, w, h, 0, 0, sw, sh);
    return;
  }
  const fw::SharedPixels pixels(source);
  DrawInBands(target, [&](fw::Graphics& g, int, int) { g.DrawShared(pixels, 0, 0, w, h, 0, 0, sw, sh); });
}

}  // namespace effects_internal
