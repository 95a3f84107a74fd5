// Row kernels of picture blending on the 0x00RRGGBB rows of fw::Picture:
// each gives the pixels of the equivalent Cairo compositing (an opaque
// picture drawn through a grey mask, a channel map). They come in a plain
// version and vector versions; the best one the processor runs is chosen
// once, and all give the same pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace RowKernels {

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

// The kernel variants.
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
// The same for a picture of one colour, with the mask's greys as one byte
// per pixel: dst[i] = Over(colour, dst[i], 255 - grey[i]).
void ColourOverRow(uint32_t* dst, uint32_t colour, const uint8_t* grey, int count);
void ColourOverRow(uint32_t* dst, uint32_t colour, const uint8_t* grey, int count, Kernel kernel);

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

}  // namespace RowKernels
