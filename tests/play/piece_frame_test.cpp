// The current piece's frame is one point wide on every side, at both
// multiples, in &hBFBFBF over the picture; a pause darkens all of it alike.
#include <gtest/gtest.h>

#include "play/PlayFixture.h"
#include "support/DeviceSurface.h"

namespace {

using PieceFrameTest = PlayTest;

TEST_F(PieceFrameTest, FrameIsOnePointWideOnEverySide) {
  winGame& w = StartGame();
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    w.tmrGameClock->SetMode(0);
    w.pBoardPuzzle->GameTime = 0;
    constexpr int kSide = 128;
    test_support::DeviceSurface s(kSide, kSide, rm);
    w.cCurrentPiece_Paint(s.g());
    auto pixel = [&](int x, int y) { return s.Pixel(x, y); };
    const int last = kSide * rm - 1, mid = kSide * rm / 2;
    for (int i = 0; i < rm; ++i) {
      EXPECT_EQ(pixel(mid, i), 0xBFBFBFu);
      EXPECT_EQ(pixel(mid, last - i), 0xBFBFBFu);
      EXPECT_EQ(pixel(i, mid), 0xBFBFBFu);
      EXPECT_EQ(pixel(last - i, mid), 0xBFBFBFu);
    }
    // Just inside the frame the picture shows.
    EXPECT_NE(pixel(mid, rm), 0xBFBFBFu);
    EXPECT_NE(pixel(mid, last - rm), 0xBFBFBFu);
    EXPECT_NE(pixel(rm, mid), 0xBFBFBFu);
    EXPECT_NE(pixel(last - rm, mid), 0xBFBFBFu);
    // Paused: the veil covers the frame too, on every side.
    w.pBoardPuzzle->GameTime = 600;
    w.cCurrentPiece_Paint(s.g());
    const uint32_t veiled = pixel(mid, 0);
    EXPECT_NE(veiled, 0xBFBFBFu);
    EXPECT_EQ(pixel(mid, last), veiled);
    EXPECT_EQ(pixel(0, mid), veiled);
    EXPECT_EQ(pixel(last, mid), veiled);
  }
}

}  // namespace
