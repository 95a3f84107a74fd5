// Arithmetic of the game area's layout: the board as large a square as the
// game container allows, the piece at 0.32 of it to its left, the pair
// centred in the window, the level pane under the piece, and the beam that
// joins piece and board.
#pragma once

#include <cstdint>
#include <vector>

struct BoardLayoutInput {
  int32_t windowWidth = 0;
  int32_t containerLeft = 0;
  int32_t containerWidth = 0;
  int32_t containerHeight = 0;
  int32_t pieceTop = 0;
  int32_t paneWidth = 0;
};

struct BoardLayoutResult {
  int32_t boardSide = 0;
  int32_t pieceSide = 0;
  int32_t pieceLeft = 0;
  int32_t boardLeft = 0;
  int32_t paneTop = 0;
  int32_t paneLeft = 0;
};

// 400/549: the board's share of the container's width at the design size.
inline constexpr double kBoardWidthFactor = 0.7285974499089253;

BoardLayoutResult ComputeBoardLayout(const BoardLayoutInput& in);

// The beam polygon in container coordinates, clockwise from the piece's lower
// left corner, as the eight coordinates x1, y1, ... x4, y4.
std::vector<int32_t> BeamPolygon(int32_t containerLeft, int32_t containerTop, int32_t pieceLeft, int32_t pieceTop,
                                 int32_t pieceSide, int32_t boardLeft, int32_t boardTop, int32_t boardSide);

// The grey of the beam's mask: about 15 % of the picture shows through.
inline constexpr uint32_t kBeamMaskGrey = 0xD9D9D9;
