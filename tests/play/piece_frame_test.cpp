// The current piece's frame is one point wide on every side, at both
// multiples, in &hBFBFBF over the picture; a pause darkens all of it alike.
#include <cairo.h>
#include <gtest/gtest.h>

#include "play/PlayFixture.h"

namespace {

using PieceFrameTest = PlayTest;

TEST_F(PieceFrameTest, FrameIsOnePointWideOnEverySide) {
  winGame& w = StartGame();
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    w.tmrGameClock->SetMode(0);
    w.pBoardPuzzle->GameTime = 0;
    constexpr int kSide = 128;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide * rm, kSide * rm);
    cairo_surface_set_device_scale(s, rm, rm);
    {
      fw::Graphics g(s, kSide, kSide);
      w.cCurrentPiece_Paint(g);
    }
    cairo_surface_flush(s);
    auto pixel = [&](int x, int y) {
      return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x] &
             0xFFFFFF;
    };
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
    {
      fw::Graphics g(s, kSide, kSide);
      w.cCurrentPiece_Paint(g);
    }
    cairo_surface_flush(s);
    const uint32_t veiled = pixel(mid, 0);
    EXPECT_NE(veiled, 0xBFBFBFu);
    EXPECT_EQ(pixel(mid, last), veiled);
    EXPECT_EQ(pixel(0, mid), veiled);
    EXPECT_EQ(pixel(last, mid), veiled);
    cairo_surface_destroy(s);
  }
}

}  // namespace
