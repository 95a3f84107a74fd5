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

// Rows [first, end) of the outline Graphics::DrawRect(x, y, w, h) draws
// with a pen of pen x pen pixels and an opaque colour, without
// anti-aliasing: every pixel of the rectangle less its inside inset by the
// pen, all of it when the pen meets itself; clipped to the picture.
inline void FrameRows(const PixelView& v, int first, int end, int x, int y, int w, int h, int pen,
                      fw::Color colour) {
  if (w <= 0 || h <= 0) return;
  const uint32_t c = kOpaque | (colour & 0x00FFFFFFu);
  const bool solid = 2 * pen >= w || 2 * pen >= h;
  const int64_t x0 = x, x1 = int64_t(x) + w, y1 = int64_t(y) + h;
  auto span = [&](uint32_t* row, int64_t a, int64_t b) {
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, v.width);
    if (a < b) std::fill(row + a, row + b, c);
  };
  const int64_t top = std::max<int64_t>({int64_t(first), int64_t(y), 0});
  const int64_t bottom = std::min<int64_t>({int64_t(end), y1, int64_t(v.height)});
  for (int64_t r = top; r < bottom; ++r) {
    uint32_t* row = v.Row(static_cast<int>(r));
    if (solid || r < int64_t(y) + pen || r >= y1 - pen) {
      span(row, x0, x1);
    } else {
      span(row, x0, x0 + pen);
      span(row, x1 - pen, x1);
    }
  }
}

}  // namespace effects_internal
