// Buffer helpers shared by the picture effects (internal to src/effects).
// They work on the 0x00RRGGBB buffers of fw::Picture: Pixels() is taken once
// per picture and rows are addressed with Stride().
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/Picture.h"

namespace effects_internal {

constexpr uint32_t kOpaque = 0xFF000000u;

// A writable view of a picture's buffer (one flush, then plain pointers).
struct PixelView {
  uint8_t* base = nullptr;
  size_t stride = 0;
  int width = 0;
  int height = 0;

  explicit PixelView(fw::Picture& p)
      : base(reinterpret_cast<uint8_t*>(p.Pixels())),
        stride(static_cast<size_t>(p.Stride())),
        width(p.Width()),
        height(p.Height()) {}
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride); }
};

// A read-only view (the buffer flushed once, the picture not marked changed).
struct ConstPixelView {
  const uint8_t* base = nullptr;
  size_t stride = 0;
  int width = 0;
  int height = 0;

  explicit ConstPixelView(const fw::Picture& p)
      : base(reinterpret_cast<const uint8_t*>(p.ConstPixels())),
        stride(static_cast<size_t>(p.Stride())),
        width(p.Width()),
        height(p.Height()) {}
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride);
  }
};

// Fills the whole picture with one opaque colour.
inline void FillAll(fw::Picture& p, fw::Color colour) {
  PixelView v(p);
  const uint32_t c = kOpaque | (colour & 0x00FFFFFFu);
  for (int y = 0; y < v.height; ++y) std::fill(v.Row(y), v.Row(y) + v.width, c);
}

// Copies src's colours 1:1 into dst at (x, y), clipped to dst (masks are not
// used): the pixels of drawing a picture without a mask at natural size.
inline void Blit(fw::Picture& dst, const fw::Picture& src, int x, int y) {
  if (&dst == &src) return;
  int sx0 = std::max(0, -x), sy0 = std::max(0, -y);
  int sx1 = std::min(src.Width(), dst.Width() - x), sy1 = std::min(src.Height(), dst.Height() - y);
  if (sx1 <= sx0 || sy1 <= sy0) return;
  ConstPixelView s(src);
  PixelView d(dst);
  for (int sy = sy0; sy < sy1; ++sy)
    std::memcpy(d.Row(sy + y) + (sx0 + x), s.Row(sy) + sx0, static_cast<size_t>(sx1 - sx0) * 4);
}

// Pixman's rounded product of the four channels of p with an 8-bit alpha.
inline uint32_t MulUn8x4(uint32_t p, uint32_t a) {
  uint32_t rb = (p & 0x00FF00FFu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t g = ((p >> 8) & 0x000000FFu) * a + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  return rb | (g << 8);
}

// A source pixel drawn over a destination pixel through a mask of grey
// 0x7F7F7F (opacity 128 of 255), as Cairo composites it: round(s * 128 / 255)
// + round(d * 127 / 255) per channel. A flat colour stays exactly flat.
inline uint32_t HalfOver(uint32_t src, uint32_t dst) {
  return kOpaque | (MulUn8x4(src, 128) + MulUn8x4(dst, 127));
}

}  // namespace effects_internal
