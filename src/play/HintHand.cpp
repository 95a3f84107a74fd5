/*
 * Turns a hint into geometry and timing: ArrowPoints fixes the arrow from the two puzzles' slides,
 * StepAt and MovePlace map elapsed ticks to a phase and a place, and HandPosition turns that place
 * into the hand's top left.
 */
#include "play/HintHand.h"

#include <algorithm>

#include "framework/Core.h"

namespace HintHand {

Arrow ArrowPoints(int32_t width, int32_t height, int32_t pieceH, int32_t pieceV, int32_t boardH, int32_t boardV) {
  Arrow a;
  a.x1 = fw::Int(width / 2.0);
  a.y1 = fw::Int(height / 2.0);
  // In 64 bits: the difference of two raw slides need not fit an Int32.
  const int64_t dx = static_cast<int64_t>(pieceH) - boardH;
  const int64_t dy = static_cast<int64_t>(pieceV) - boardV;
  // Example: on 200 by 200 with piece slide 30 and board slide 10, x1 is 100 and x2 is 80;
  // SaturateInt32 clamps huge differences.
  a.x2 = fw::SaturateInt32(a.x1 - dx);
  a.y2 = fw::SaturateInt32(a.y1 - dy);
  return a;
}

Step StepAt(int64_t t) {
  if (t < 15) return Step::Wait;
  if (t < 30) return Step::Open;
  if (t < 100) return Step::Move;
  if (t < 120) return Step::Hide;
  return Step::Stop;
}

double MovePlace(int64_t t) { return std::max(0.0, 1.0 - static_cast<double>(t - 30) / 60.0); }

Position HandPosition(const Arrow& arrow, double place, int32_t boardLeft, int32_t boardTop, int32_t handWidth,
                      int32_t handHeight) {
  Position p;
  p.left = fw::Int(arrow.x2 * place + arrow.x1 * (1 - place) + boardLeft - handWidth / 2.0);
  p.top = fw::Int(arrow.y2 * place + arrow.y1 * (1 - place) + boardTop - handHeight / 2.0);
  return p;
}

}  // namespace HintHand
