// The arithmetic of a hint: the arrow's end points from the slides, and the
// hand's steps, its place along the arrow and its position on the window.
#pragma once

#include <cstdint>

namespace HintHand {

// The arrow on a drawing context of width x height: the head (x1, y1) at
// the centre, the tail (x2, y2) the head minus the slide difference (piece
// minus board, raw slides, one slide unit = one point).
struct Arrow {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
Arrow ArrowPoints(int32_t width, int32_t height, int32_t pieceH, int32_t pieceV, int32_t boardH, int32_t boardV);

// What the hand does t ticks after the hint.
enum class Step {
  Wait,  // 0 to 14 (and a clock that went back): still hidden
  Open,  // 15 to 29: the open hand behind the arrow's tail
  Move,  // 30 to 99: the closed hand drags from the tail to the head
  Hide,  // 100 to 119: gone
  Stop,  // 120 on: the animation ends
};
Step StepAt(int64_t t);

// Where along the arrow the hand is: 1 at the tail, 0 at the head; the open
// hand waits a quarter of the arrow behind the tail.
inline constexpr double kOpenPlace = 1.25;
// The closed hand's place at tick t: 1 at tick 30, 0 from tick 90 on.
double MovePlace(int64_t t);

// The hand canvas's top left: the hand picture centred on the point at
// `place` along the arrow, in window coordinates (the board's top left
// added).
struct Position {
  int32_t left = 0, top = 0;
};
Position HandPosition(const Arrow& arrow, double place, int32_t boardLeft, int32_t boardTop, int32_t handWidth,
                      int32_t handHeight);

}  // namespace HintHand
