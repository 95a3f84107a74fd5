// Buffer passes of the puzzle compositor. Each gives the pixels that the
// equivalent Cairo drawing gives (an opaque picture drawn through a grey
// mask, a picture drawn onto itself, a channel map), but works straight on
// the 0x00RRGGBB rows of fw::Picture in one pass, so a move of the slides
// costs a few sweeps over memory instead of Cairo compositing with
// temporary surfaces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/Picture.h"

namespace RenderPasses {

// One channel times an 8-bit alpha, rounded as pixman rounds (x * a / 255).
constexpr uint32_t MulUn8(uint32_t x, uint32_t a) {
  uint32_t t = x * a + 0x80u;
  return (t + (t >> 8)) >> 8;
}

// An opaque source pixel drawn over a destination pixel through an alpha.
constexpr uint32_t Over(uint32_t src, uint32_t dst, uint32_t alpha) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= (MulUn8((src >> shift) & 0xFFu, alpha) + MulUn8((dst >> shift) & 0xFFu, 255 - alpha)) << shift;
  return out;
}

// The alpha of a 0x7F7F7F mask: the half-and-half blend of the renderer.
inline constexpr uint32_t kHalfAlpha = 128;

// The row kernels come in a plain version and vector versions; the best one
// the processor runs is chosen once. All give the same pixels.
enum class Kernel { Scalar, Sse2, Avx2 };
Kernel ActiveKernel();

// out[i] = Over(src[i], under[i], 128). out may be under, but src may not
// overlap out.
void HalfOverRowTo(uint32_t* out, const uint32_t* src, const uint32_t* under, int count);
void HalfOverRowTo(uint32_t* out, const uint32_t* src, const uint32_t* under, int count, Kernel kernel);
// dst[i] = Over(src[i], dst[i], 128).
inline void HalfOverRow(uint32_t* dst, const uint32_t* src, int count) { HalfOverRowTo(dst, src, dst, count); }

// dst[i] = Over(colour[i], dst[i], alpha) with alpha = 255 - the grey of
// mask[i] (a picture drawn through its mask); no mask: dst[i] = colour[i].
void MaskedOverRow(uint32_t* dst, const uint32_t* colour, const uint32_t* mask, int count);
void MaskedOverRow(uint32_t* dst, const uint32_t* colour, const uint32_t* mask, int count, Kernel kernel);

// A channel map ready for MapRow. The maps of the renderer (contrast and
// inversion of the identity) are clamped straight lines, Clamp(a * c + b),
// which vector code computes without a table look-up per channel.
struct ChannelTable {
  uint8_t table[256] = {};
  bool affine = false;
  int16_t slope = 0;   // a
  int16_t offset = 0;  // b
};
// Entries clamped to 0..255; false (and the identity) for a map with fewer
// than 256 entries.
bool MakeTable(const std::vector<int32_t>& map, ChannelTable& out);

// Red, green and blue through the table; the top byte becomes 0xFF.
void MapRow(uint32_t* row, int count, const ChannelTable& table);
void MapRow(uint32_t* row, int count, const ChannelTable& table, Kernel kernel);

// Every channel c becomes 255 - c; the top byte is kept.
void InvertRow(uint32_t* row, int count);

// Copies src's pixels 1:1 into dst with src's top-left corner at (x, y),
// clipped to dst: drawing an opaque picture at natural size.
void Blit(fw::Picture& dst, const fw::Picture& src, int x, int y);

// The picture drawn onto itself at (dx, dy) through a uniform 0x7F7F7F mask:
// every pixel that the shifted copy covers becomes the half blend of the
// shifted pixel (as it was before the draw) over itself.
void ShiftHalfOver(fw::Picture& picture, int dx, int dy);

// Produces row y of a picture into row (the picture's own row y).
using RowComposer = std::function<void(int y, uint32_t* row)>;

// Composes every row of result with compose. With a wire-frame distance d
// above 0 it then gives the pixels of the wire-frame steps: a copy of the
// composed picture drawn onto itself through a 0x7F7F7F mask at (d, d),
// (-d, -d), (d, -d) and (-d, d), inverted, drawn over the composed picture
// through the same mask, and put through edgeTable. All of it runs in one
// sweep over the rows, holding only a few rows of each step.
//
// The rows are cut into bands that run on the worker pool (RenderPool); each
// band gives exactly the pixels of the sweep over the whole picture. compose
// is called from several threads at once, for distinct rows, and must touch
// plain memory only (no Cairo call): take the buffers of its pictures
// before. Some rows near band edges are composed twice.
void ComposeRows(fw::Picture& result, const RowComposer& compose, int wireDistance, const ChannelTable* edgeTable);
// The same in exactly the given number of bands (clamped to 1 ... height).
void ComposeRows(fw::Picture& result, const RowComposer& compose, int wireDistance, const ChannelTable* edgeTable,
                 int bands);

}  // namespace RenderPasses

// An overlay picture (colour and mask) ready to be laid over a picture of one
// size: at natural size when its width equals the target's, otherwise
// stretched over the whole target (colour and mask each stretched, as Cairo
// samples them), as the renderer draws the gloss.
struct GlossOverlayPlan {
  const fw::Picture* source = nullptr;  // identity only
  fw::PicturePtr keepAlive;             // holds source so its address stays unique
  int width = 0;
  int height = 0;
  fw::PicturePtr colour;  // the overlay itself, or its stretched colour
  fw::PicturePtr mask;    // the stretched mask when stretched
  const fw::Picture* maskPicture = nullptr;

  static std::shared_ptr<GlossOverlayPlan> Build(const fw::PicturePtr& overlay, int width, int height);
  bool Serves(const fw::PicturePtr& overlay, int w, int h) const {
    return overlay.get() == source && w == width && h == height;
  }
  // Lays the overlay over a picture of the plan's size.
  void Apply(fw::Picture& target) const;
};
