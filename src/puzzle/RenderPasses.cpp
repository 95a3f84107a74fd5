#include "puzzle/RenderPasses.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "effects/RenderPool.h"
#include "framework/Graphics.h"

namespace RenderPasses {

void Blit(fw::Picture& dst, const fw::Picture& src, int x, int y) {
  if (&dst == &src) return;
  const int sx0 = std::max(0, -x), sy0 = std::max(0, -y);
  const int sx1 = std::min(src.Width(), dst.Width() - x), sy1 = std::min(src.Height(), dst.Height() - y);
  if (sx1 <= sx0 || sy1 <= sy0) return;
  const size_t bytes = static_cast<size_t>(sx1 - sx0) * 4;
  dst.Pixels();  // one flush before the rows are written
  for (int sy = sy0; sy < sy1; ++sy) std::memcpy(dst.Row(sy + y) + sx0 + x, src.ConstRow(sy) + sx0, bytes);
}

void ShiftHalfOver(fw::Picture& picture, int dx, int dy) {
  const int W = picture.Width(), H = picture.Height();
  const int x0 = std::max(0, dx), x1 = std::min(W, W + dx);
  const int y0 = std::max(0, dy), y1 = std::min(H, H + dy);
  if (x1 <= x0 || y1 <= y0) return;
  const int n = x1 - x0;
  picture.Pixels();
  std::vector<uint32_t> scratch;
  auto row = [&](int y) {
    uint32_t* dst = picture.Row(y) + x0;
    const uint32_t* src = picture.Row(y - dy) + (x0 - dx);
    if (dy == 0) {
      // Same row: read the pixels as they were before this draw.
      scratch.assign(src, src + n);
      src = scratch.data();
    }
    HalfOverRow(dst, src, n);
  };
  // Rows are visited so that each reads a source row not yet written.
  if (dy > 0)
    for (int y = y1 - 1; y >= y0; --y) row(y);
  else
    for (int y = y0; y < y1; ++y) row(y);
}

namespace {

// Rows [y0, y1) of the composed (and, with a wire-frame distance d, wire-
// framed) picture. A band writes only its own rows of result. The wire frame
// of row y reads composed rows up to 2d away; the rows of that margin that
// lie outside the band are composed once more into the band's own ring, so
// bands never read what a neighbour writes and every row comes out as the
// sweep over the whole picture gives it.
struct Rows {
  uint8_t* base;
  size_t stride;
  int width, height;
};

void ComposeBand(const Rows& result, const RowComposer& compose, int d, const ChannelTable* edgeTable, int y0,
                 int y1) {
  const int W = result.width, H = result.height;
  uint8_t* const base = result.base;
  const size_t stride = result.stride;
  auto row = [&](int y) { return reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride); };
  if (d <= 0) {
    for (int y = y0; y < y1; ++y) compose(y, row(y));
    return;
  }

  // Each of the four shifted blends reads rows of the step before it, at
  // most d rows away; rings of d + 1 rows hold what is still to be read.
  // At step t the composed row t exists, then shift 1 of row t, shift 2 of
  // row t - d, and shifts 3 and 4 and the final blend of row t - 2d; the
  // composed rows read by shift 1 (t and t - d) are never among those
  // already replaced by a final row (t - 2d and before).
  const int slots = d + 1;
  std::vector<uint32_t> rings(static_cast<size_t>(4 * slots) * static_cast<size_t>(W));
  std::vector<uint32_t> last(static_cast<size_t>(W));
  auto ring = [&](int stage, int y) {
    return rings.data() + static_cast<size_t>(stage * slots + y % slots) * static_cast<size_t>(W);
  };
  // A composed row: the picture's own inside the band, the margin ring's
  // outside it.
  auto composed = [&](int y) { return y >= y0 && y < y1 ? row(y) : ring(3, y); };
  // What the band's rows need of each stage.
  const int cLo = std::max(0, y0 - 2 * d), cHi = std::min(H, y1 + 2 * d);  // composed
  const int aLo = std::max(0, y0 - d), aHi = cHi;                          // shift 1
  const int bLo = aLo, bHi = std::min(H, y1 + d);                          // shift 2
  const int sLo = aLo, sHi = y1;                                           // shift 3
  // out = in, with source (the row dy above or below, or none past the
  // edge) shifted by dx and blended over the pixels it covers.
  const Kernel kernel = ActiveKernel();
  auto shifted = [&](uint32_t* out, const uint32_t* in, const uint32_t* source, int dx) {
    const int x0 = std::max(0, dx), x1 = std::min(W, W + dx);
    if (!source || x1 <= x0) {
      std::memcpy(out, in, static_cast<size_t>(W) * 4);
      return;
    }
    std::memcpy(out, in, static_cast<size_t>(x0) * 4);
    HalfOverRowTo(out + x0, source + (x0 - dx), in + x0, x1 - x0, kernel);
    std::memcpy(out + x1, in + x1, static_cast<size_t>(W - x1) * 4);
  };
  for (int t = cLo; t < y1 + 2 * d; ++t) {
    if (t < cHi) compose(t, composed(t));
    if (t >= aLo && t < aHi) shifted(ring(0, t), composed(t), t - d >= 0 ? composed(t - d) : nullptr, d);
    const int yb = t - d;
    if (yb >= bLo && yb < bHi) shifted(ring(1, yb), ring(0, yb), yb + d < H ? ring(0, yb + d) : nullptr, -d);
    const int yc = t - 2 * d;
    if (yc >= sLo && yc < sHi) shifted(ring(2, yc), ring(1, yc), yc + d < H ? ring(1, yc + d) : nullptr, d);
    if (yc >= y0 && yc < y1) {
      shifted(last.data(), ring(2, yc), yc - d >= 0 ? ring(2, yc - d) : nullptr, -d);
      InvertRow(last.data(), W);
      uint32_t* out = row(yc);
      HalfOverRowTo(out, last.data(), out, W, kernel);
      if (edgeTable) MapRow(out, W, *edgeTable, kernel);
    }
  }
}

// Bands at least this tall: shorter ones would spend more on their margins
// and hand-over than they save; a small picture is one band.
int MinComposeRows(int width, int height) {
  if (int64_t(width) * height < RenderPool::SmallPicturePixels()) return std::max(height, 1);
  return std::max(16, RenderPool::MinBandRows(width));
}

}  // namespace

void ComposeRows(fw::Picture& result, const RowComposer& compose, int wireDistance, const ChannelTable* edgeTable,
                 int bands) {
  const int H = result.Height();
  if (H <= 0 || result.Width() <= 0) return;
  // The buffer is taken here, once: the bands touch plain memory only.
  const Rows rows{reinterpret_cast<uint8_t*>(result.Pixels()), static_cast<size_t>(result.Stride()), result.Width(),
                  H};
  bands = std::clamp(bands, 1, H);
  if (bands == 1) return ComposeBand(rows, compose, wireDistance, edgeTable, 0, H);
  RenderPool::ForEach(bands, [&](int i) {
    const int first = static_cast<int>(int64_t(H) * i / bands), end = static_cast<int>(int64_t(H) * (i + 1) / bands);
    if (end > first) ComposeBand(rows, compose, wireDistance, edgeTable, first, end);
  });
}

void ComposeRows(fw::Picture& result, const RowComposer& compose, int wireDistance, const ChannelTable* edgeTable) {
  const int bands = RenderPool::BandCount(result.Height(), MinComposeRows(result.Width(), result.Height()));
  ComposeRows(result, compose, wireDistance, edgeTable, bands);
}

}  // namespace RenderPasses

std::shared_ptr<GlossOverlayPlan> GlossOverlayPlan::Build(const fw::PicturePtr& overlay, int width, int height) {
  if (!overlay || width <= 0 || height <= 0) return nullptr;
  auto plan = std::make_shared<GlossOverlayPlan>();
  plan->source = overlay.get();
  plan->keepAlive = overlay;
  plan->width = width;
  plan->height = height;
  fw::Picture* mask = overlay->Mask(false);
  if (overlay->Width() == width) {
    plan->colour = overlay;
    plan->maskPicture = mask;
    plan->TakeGreys();
    return plan;
  }
  plan->colour = fw::Picture::Create(width, height);
  if (!plan->colour) return nullptr;
  plan->colour->GetGraphics().DrawPicture(overlay.get(), 0, 0, width, height, 0, 0, overlay->Width(),
                                          overlay->Height(), false);
  if (mask) {
    plan->mask = fw::Picture::Create(width, height);
    if (!plan->mask) return nullptr;
    plan->mask->GetGraphics().DrawPicture(mask, 0, 0, width, height, 0, 0, mask->Width(), mask->Height(), false);
    plan->maskPicture = plan->mask.get();
  }
  plan->TakeGreys();
  return plan;
}

void GlossOverlayPlan::TakeGreys() {
  if (!maskPicture || !colour) return;
  const int w = std::min({width, colour->Width(), maskPicture->Width()});
  const int h = std::min({height, colour->Height(), maskPicture->Height()});
  if (w <= 0 || h <= 0) return;
  const uint32_t first = colour->ConstRow(0)[0];
  const uint8_t* colourBase = reinterpret_cast<const uint8_t*>(colour->ConstPixels());
  const size_t colourStride = static_cast<size_t>(colour->Stride());
  const uint8_t* maskBase = reinterpret_cast<const uint8_t*>(maskPicture->ConstPixels());
  const size_t maskStride = static_cast<size_t>(maskPicture->Stride());
  std::vector<uint8_t> plane(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::atomic<bool> uniform{true};
  RenderPool::ForBands(h, RenderPool::MinBandRows(w), [&](int y0, int y1) {
    for (int y = y0; y < y1 && uniform.load(std::memory_order_relaxed); ++y) {
      const uint32_t* c = reinterpret_cast<const uint32_t*>(colourBase + static_cast<size_t>(y) * colourStride);
      const uint32_t* m = reinterpret_cast<const uint32_t*>(maskBase + static_cast<size_t>(y) * maskStride);
      uint8_t* g = plane.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
      uint32_t differs = 0;
      for (int x = 0; x < w; ++x) {
        differs |= c[x] ^ first;
        g[x] = static_cast<uint8_t>((m[x] >> 8) & 0xFFu);
      }
      if (differs) uniform.store(false, std::memory_order_relaxed);
    }
  });
  if (!uniform.load()) return;
  onlyColour = first;
  greys = std::move(plane);
  greysWidth = w;
  greysHeight = h;
}

void GlossOverlayPlan::Apply(fw::Picture& target) const {
  const int w = std::min({width, target.Width(), colour->Width()});
  const int h = std::min({height, target.Height(), colour->Height()});
  if (w <= 0 || h <= 0) return;
  // Buffers taken once here; the bands of rows run on the pool.
  uint8_t* base = reinterpret_cast<uint8_t*>(target.Pixels());
  const size_t stride = static_cast<size_t>(target.Stride());
  const uint8_t* colourBase = reinterpret_cast<const uint8_t*>(colour->ConstPixels());
  const size_t colourStride = static_cast<size_t>(colour->Stride());
  const uint8_t* maskBase = maskPicture ? reinterpret_cast<const uint8_t*>(maskPicture->ConstPixels()) : nullptr;
  const size_t maskStride = maskPicture ? static_cast<size_t>(maskPicture->Stride()) : 0;
  const RenderPasses::Kernel kernel = RenderPasses::ActiveKernel();
  if (!greys.empty() && w <= greysWidth && h <= greysHeight) {
    const size_t planeWidth = static_cast<size_t>(greysWidth);
    RenderPool::ForBands(h, RenderPasses::MinComposeRows(w, h), [&](int first, int end) {
      for (int y = first; y < end; ++y)
        RenderPasses::ColourOverRow(reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride), onlyColour,
                                    greys.data() + static_cast<size_t>(y) * planeWidth, w, kernel);
    });
    return;
  }
  RenderPool::ForBands(h, RenderPasses::MinComposeRows(w, h), [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const size_t yy = static_cast<size_t>(y);
      RenderPasses::MaskedOverRow(reinterpret_cast<uint32_t*>(base + yy * stride),
                                  reinterpret_cast<const uint32_t*>(colourBase + yy * colourStride),
                                  maskBase ? reinterpret_cast<const uint32_t*>(maskBase + yy * maskStride) : nullptr,
                                  w, kernel);
    }
  });
}
