// The arithmetic of board moves and of the solved test, as small pure
// functions: a drag's slide from the pointer's offset, the click test of a
// release, and the comparison of board and piece.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "framework/Core.h"

namespace slide_math {

// The slide a drag gives on one axis: the press slide plus the pointer's
// offset from the press point in hundredths of the board side minus one
// (one product, so a drag from the first to the last pixel is exactly 100).
// The whole sum is real and truncated once, at the end: a fraction of a
// unit toward zero moves a positive slide down at once (50 less a quarter
// is 49), the same rule as every other conversion, and the same pointer
// position always gives the same slide. A side of 1 or less moves nothing.
inline int32_t DragSlide(int32_t pressSlide, int32_t pressPos, int32_t pointerPos, int32_t side) {
  if (side <= 1) return pressSlide;
  const double offset = (static_cast<double>(pointerPos) - pressPos) * 100.0 / (side - 1);
  return fw::Int(static_cast<double>(pressSlide) + offset);
}

// A slide plus a queued step count, kept within the 32-bit range.
inline int32_t AddSteps(int32_t slide, int32_t steps) {
  return fw::Int(static_cast<double>(slide) + static_cast<double>(steps));
}

// A release is a click when it comes less than 60 ticks after the press at
// exactly the press pixel.
inline constexpr int32_t kClickTicks = 60;
inline bool IsClickRelease(int32_t pressTick, int32_t releaseTick, int32_t pressX, int32_t pressY,
                           int32_t releaseX, int32_t releaseY) {
  return static_cast<int64_t>(releaseTick) - pressTick < kClickTicks && releaseX == pressX && releaseY == pressY;
}

// The board shows the piece's picture: the displayed slides (each folded
// into 0 to 99) differ by at most 1 on each axis, without wrapping, and
// the hues are equal.
inline bool DisplayedSlidesMatch(int32_t boardH, int32_t boardV, int32_t boardHue, int32_t pieceH, int32_t pieceV,
                                 int32_t pieceHue) {
  return std::abs(boardH - pieceH) <= 1 && std::abs(boardV - pieceV) <= 1 && boardHue == pieceHue;
}

}  // namespace slide_math
