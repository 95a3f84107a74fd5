// The frames of the board (&hFFFFFF) and of the current piece (&hBFBFBF)
// are one point wide on every side, at both multiples, over the picture; a
// pause lays its black veil (30 % on the board, 35 % on the piece) over all
// of it alike, frame included.
#include <gtest/gtest.h>

#include <functional>

#include "play/PlayFixture.h"
#include "support/DeviceSurface.h"

namespace {

using PieceFrameTest = PlayTest;

TEST_F(PieceFrameTest, FramesAreOnePointWideOnEverySideAndVeiledWhenPaused) {
  winGame& w = StartGame();
  struct Canvas {
    const char* name;
    uint32_t frame;
    double veil;
    std::function<void(fw::Graphics&)> paint;
  } canvases[] = {
      {"board", 0xFFFFFF, 0.3, [&w](fw::Graphics& g) { w.DrawGameBoard(&g, false); }},
      {"piece", 0xBFBFBF, 0.35, [&w](fw::Graphics& g) { w.cCurrentPiece_Paint(g); }},
  };
  for (const Canvas& c : canvases) {
    for (int rm : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << rm);
      w.tmrGameClock->SetMode(0);
      w.pBoardPuzzle->GameTime = 0;
      constexpr int kSide = 128;
      test_support::DeviceSurface s(kSide, kSide, rm);
      c.paint(s.g());
      auto pixel = [&](int x, int y) { return s.Pixel(x, y); };
      const int last = kSide * rm - 1, mid = kSide * rm / 2;
      for (int i = 0; i < rm; ++i) {
        EXPECT_EQ(pixel(mid, i), c.frame);
        EXPECT_EQ(pixel(mid, last - i), c.frame);
        EXPECT_EQ(pixel(i, mid), c.frame);
        EXPECT_EQ(pixel(last - i, mid), c.frame);
      }
      // Just inside the frame the picture shows: no line along a side is
      // all of the frame's colour.
      int top = 0, bottom = 0, left = 0, right = 0;
      for (int i = rm; i <= last - rm; ++i) {
        top += pixel(i, rm) == c.frame;
        bottom += pixel(i, last - rm) == c.frame;
        left += pixel(rm, i) == c.frame;
        right += pixel(last - rm, i) == c.frame;
      }
      const int inner = last - 2 * rm + 1;
      EXPECT_LT(top, inner);
      EXPECT_LT(bottom, inner);
      EXPECT_LT(left, inner);
      EXPECT_LT(right, inner);
      // Paused: the veil covers the frame too, on every side, black at its
      // opacity.
      w.pBoardPuzzle->GameTime = 600;
      c.paint(s.g());
      const uint32_t veiled = pixel(mid, 0);
      for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>((veiled >> shift) & 0xFF), ((c.frame >> shift) & 0xFF) * (1 - c.veil), 1)
            << "channel at bit " << shift;
      }
      EXPECT_EQ(pixel(mid, last), veiled);
      EXPECT_EQ(pixel(0, mid), veiled);
      EXPECT_EQ(pixel(last, mid), veiled);
    }
  }
}

}  // namespace
