// The game area's layout at any window size, the backdrop and beam, and
// the settling of a resize back to full-resolution drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/BoardLayout.h"
#include "support/GameWindowFixture.h"

namespace {

TEST(BoardLayout, BoardPieceAndPaneFollowTheContainer) {
  struct Case {
    int32_t windowWidth, containerWidth, containerHeight;
    BoardLayoutResult expected;  // board, piece, piece left, board left, pane top, pane left
  };
  // Pane width 134, piece top 11, container at its design left of 19.
  const Case cases[] = {
      // Design size: bound by the width, (549 - 10) * 400/549 = 392.7.
      {587, 549, 441, {392, 125, 25, 170, 142, 49}},
      // 588 x 300: bound by the height.
      {588, 550, 270, {229, 73, 133, 226, 90, 131}},
      // The minimum window 392 x 275.
      {392, 354, 245, {204, 65, 51, 136, 82, 45}},
      // Odd sizes.
      {1001, 963, 701, {660, 211, 55, 286, 228, 122}},
      {1600, 1562, 1170, {1129, 361, 45, 426, 378, 187}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowWidth);
    BoardLayoutInput in{c.windowWidth, 19, c.containerWidth, c.containerHeight, 11, 134};
    BoardLayoutResult r = ComputeBoardLayout(in);
    EXPECT_EQ(r.boardSide, c.expected.boardSide);
    EXPECT_EQ(r.pieceSide, c.expected.pieceSide);
    EXPECT_EQ(r.pieceLeft, c.expected.pieceLeft);
    EXPECT_EQ(r.boardLeft, c.expected.boardLeft);
    EXPECT_EQ(r.paneTop, c.expected.paneTop);
    EXPECT_EQ(r.paneLeft, c.expected.paneLeft);
    // The board's bottom stays inside the container.
    EXPECT_LE(r.boardSide, c.containerHeight - 41);
  }
}

TEST(BoardLayout, MovedContainerShiftsThePairByTheSameAmount) {
  // Sizes whose centring falls on half a pixel too (1200 x 860, 1001 x 777):
  // the pair and the pane keep their place in the container wherever it
  // lies, beyond the left edge as well (the level list's open layout).
  struct Case {
    int32_t windowWidth, windowHeight;
  };
  for (const Case& c : {Case{587, 471}, Case{1200, 860}, Case{1001, 777}, Case{450, 400}, Case{1440, 900}}) {
    BoardLayoutInput in{c.windowWidth, 19, c.windowWidth - 38, c.windowHeight - 30, 11, 134};
    const BoardLayoutResult home = ComputeBoardLayout(in);
    for (int32_t left : {19 - 587, -(in.containerWidth + 19), -3, 0, 250}) {
      SCOPED_TRACE(std::to_string(c.windowWidth) + " at " + std::to_string(left));
      in.containerLeft = left;
      const BoardLayoutResult away = ComputeBoardLayout(in);
      EXPECT_EQ(away.pieceLeft, home.pieceLeft + left - 19);
      EXPECT_EQ(away.boardLeft, home.boardLeft + left - 19);
      EXPECT_EQ(away.paneLeft, home.paneLeft + left - 19);
      EXPECT_EQ(away.boardSide, home.boardSide);
      EXPECT_EQ(away.paneTop, home.paneTop);
    }
  }
}

TEST(BoardLayout, BeamRunsClockwiseFromThePiecesLowerLeftCorner) {
  EXPECT_EQ(BeamPolygon(19, 10, 44, 21, 125, 189, 59, 392),
            (std::vector<int32_t>{25, 136, 150, 11, 562, 49, 170, 441}));
}

TEST_F(GameWindowTest, WindowKeepsTheLayoutAtEverySize) {
  winGame& w = Start();
  // The window, and the backdrop, which follows it up to the size of the
  // largest screen (1440 x 900 here), proportions kept.
  struct Size {
    int width, height, backWidth, backHeight;
  };
  const Size sizes[] = {{587, 471, 587, 471},
                        {588, 300, 588, 300},
                        {392, 275, 392, 275},
                        {1001, 777, 1001, 777},
                        {1600, 1200, 1200, 900}};
  for (auto [width, height, backWidth, backHeight] : sizes) {
    SCOPED_TRACE(width);
    fw::headless::UserResize(w, width, height, 3);
    // The container keeps 19 points left and right, 10 above and 20 below.
    EXPECT_EQ(w.cGameContainer->Left(), 19);
    EXPECT_EQ(w.cGameContainer->Width(), width - 38);
    EXPECT_EQ(w.cGameContainer->Height(), height - 30);
    BoardLayoutResult r =
        ComputeBoardLayout({width, 19, width - 38, height - 30, w.cCurrentPiece->Top(), w.cGameLevelPane->Width()});
    EXPECT_EQ(w.cGameBoard->Width(), r.boardSide);
    EXPECT_EQ(w.cGameBoard->Height(), r.boardSide);
    EXPECT_EQ(w.cGameBoard->Left(), r.boardLeft);
    EXPECT_EQ(w.cCurrentPiece->Width(), r.pieceSide);
    EXPECT_EQ(w.cGameLevelPane->Top(), r.paneTop);
    // The right-locked buttons keep their distance to the right edge.
    EXPECT_EQ(width - w.btnLevelList->Left() - w.btnLevelList->Width(), 7);
    EXPECT_EQ(width - w.btnNew->Left() - w.btnNew->Width(), 106);
    ASSERT_NE(WinGameAccess::pBack(w), nullptr);
    EXPECT_EQ(WinGameAccess::pBack(w)->Width(), backWidth);
    EXPECT_EQ(WinGameAccess::pBack(w)->Height(), backHeight);
  }
}

TEST_F(GameWindowTest, BackdropIsADarkGradientWithTheBeamOverIt) {
  winGame& w = Start();
  CloseLaunchInstructions(w);
  fw::PicturePtr back = WinGameAccess::pBack(w);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Surface().Pixel(10, 10), 0x000000u) << "black over the upper half";
  EXPECT_EQ(back->Surface().Pixel(10, w.Height() / 2 - 2), 0x000000u);
  fw::Color bottom = back->Surface().Pixel(10, w.Height() - 1);
  EXPECT_GE(bottom & 0xFF, 0x30u) << "nearly #333333 at the bottom edge";
  // The beam's mask lets about 15 % of the white picture through inside the
  // polygon and nothing outside it.
  fw::PicturePtr beam = WinGameAccess::pBackGameHighlight(w);
  ASSERT_NE(beam, nullptr);
  fw::Picture* mask = beam->Mask(false);
  ASSERT_NE(mask, nullptr);
  int cx = w.cCurrentPiece->Left() + w.cCurrentPiece->Width() + 5 - w.cGameContainer->Left();
  int cy = w.cGameBoard->Top() + 20 - w.cGameContainer->Top();
  EXPECT_EQ(mask->Surface().Pixel(cx, cy) & 0xFF, 0xD9u);
  EXPECT_EQ(mask->Surface().Pixel(w.Width() - 2, 2) & 0xFF, 0xFFu);
  // On screen: the frame shows the beam a little lighter than the backdrop.
  hb.RunPending();
  fw::PicturePtr frame = hb.LastFrame(w);
  ASSERT_NE(frame, nullptr);
  fw::Color inBeam = frame->Surface().Pixel(cx + w.cGameContainer->Left(), cy + w.cGameContainer->Top());
  EXPECT_GE(inBeam & 0xFF, 0x20u);
  EXPECT_LE(inBeam & 0xFF, 0x60u);
}

// On screen the beam lightens exactly the quadrilateral from the piece's
// lower left corner over its upper right and the board's upper right to the
// board's lower left, and nothing else of the backdrop: at the design size,
// and in a window larger than every screen, whose beam is made at the
// screen's size and drawn stretched. Every probe away from the edges, the
// piece, the board, the level pane and the button row is compared with the
// backdrop alone at its height (left of the game container, where no beam
// reaches).
TEST_F(GameWindowTest, BeamLightensOnlyItsQuadrilateralAtEverySizeAndMultiple) {
  struct Size {
    int width, height;
  };
  for (int rm : {1, 2}) {
    for (Size size : {Size{587, 471}, Size{1600, 1200}}) {
      SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " at " << rm);
      hb.SetRetinaMultiple(rm);
      winGame& w = Start();
      CloseLaunchInstructions(w);
      fw::headless::UserResize(w, size.width, size.height, 3);
      hb.Advance(500);
      w.Refresh();
      hb.RunPending();
      fw::PicturePtr frame = hb.LastFrame(w);
      ASSERT_NE(frame, nullptr);
      auto blue = [&](int x, int y) { return int(frame->Surface().Pixel(x * rm, y * rm) & 0xFF); };
      const fw::Control& piece = *w.cCurrentPiece;
      const fw::Control& board = *w.cGameBoard;
      const double quad[4][2] = {{double(piece.Left()), double(piece.Top() + piece.Height())},
                                 {double(piece.Left() + piece.Width()), double(piece.Top())},
                                 {double(board.Left() + board.Width()), double(board.Top())},
                                 {double(board.Left()), double(board.Top() + board.Height())}};
      // Distance of a point from the quadrilateral's edges: positive inside.
      auto depth = [&](double x, double y) {
        double d = 1e9;
        for (int i = 0; i < 4; ++i) {
          const double* a = quad[i];
          const double* b = quad[(i + 1) % 4];
          const double ex = b[0] - a[0], ey = b[1] - a[1];
          d = std::min(d, (ex * (y - a[1]) - ey * (x - a[0])) / std::hypot(ex, ey));
        }
        return d;
      };
      auto covered = [&](int x, int y) {
        const fw::Control* shown[] = {w.cCurrentPiece, w.cGameBoard, w.cGameLevelPane};
        for (const fw::Control* c : shown)
          if (x >= c->Left() - 2 && x < c->Left() + c->Width() + 2 && y >= c->Top() - 2 &&
              y < c->Top() + c->Height() + 2)
            return true;
        return y < 45;  // the buttons
      };
      int inside = 0, outside = 0;
      const int left = w.cGameContainer->Left(), top = w.cGameContainer->Top();
      // A window larger than the screen shows only the screen's part of it.
      const int shownWidth = std::min(size.width, frame->Width() / rm);
      const int shownHeight = std::min(size.height, frame->Height() / rm);
      for (int y = top; y < shownHeight - 2; y += 13) {
        for (int x = left; x < shownWidth - 2; x += 11) {
          if (covered(x, y)) continue;
          const double d = depth(x + 0.5, y + 0.5);
          if (std::abs(d) < 4) continue;
          const int lift = blue(x, y) - blue(5, y);
          if (d > 0) {
            ++inside;
            ASSERT_GE(lift, 0x18) << "inside at " << x << "," << y;
          } else {
            ++outside;
            ASSERT_LE(std::abs(lift), 6) << "outside at " << x << "," << y;
          }
        }
      }
      EXPECT_GT(inside, 50);
      EXPECT_GT(outside, 50);
      Restart();
    }
  }
}

TEST_F(GameWindowTest, ResizeDrawsFastAndSettlesToFullResolutionWhenTheTimersRunOut) {
  winGame& w = Start();
  fw::headless::UserResize(w, 700, 560, 4);
  EXPECT_FALSE(WinGameAccess::bResizing(w)) << "the user let go";
  EXPECT_EQ(w.tmrAnimDone->Mode(), 1);
  EXPECT_EQ(w.tmrDisableFastRender->Mode(), 1);
  w.pBoardPuzzle->SetNoHighRes(true);
  // A drag poll still running (the button held on the board) holds the low
  // resolution.
  hb.SetButtonDown(true);
  w.tmrMouseMove->SetMode(2);
  hb.Advance(400);
  EXPECT_TRUE(w.pBoardPuzzle->NoHighRes());
  EXPECT_EQ(w.tmrDisableFastRender->Mode(), 2) << "tmrAnimDone made it repeat";
  w.tmrMouseMove->SetMode(0);
  hb.Advance(260);
  EXPECT_FALSE(w.pBoardPuzzle->NoHighRes());
  EXPECT_EQ(w.tmrDisableFastRender->Mode(), 0);
}

TEST_F(GameWindowTest, LiveResizeMarksTheResizeUntilItSettles) {
  winGame& w = Start();
  w.DispatchResizing(650, 500);
  EXPECT_TRUE(WinGameAccess::bResizing(w));
  w.DispatchResized(650, 500);
  EXPECT_FALSE(WinGameAccess::bResizing(w));
}

}  // namespace
