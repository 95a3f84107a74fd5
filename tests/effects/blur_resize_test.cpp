// Blur and resizing.
#include <gtest/gtest.h>

#include <set>

#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "effects/effects_helpers.h"
#include "framework/Notifier.h"

using namespace ImagePlayEffectsLibrary;
using namespace effects_test;

namespace {

// Left half black, right half white: for w = 80 the pixels x < 40 are black, so the edge falls
// between columns 39 and 40, which the ramp test probes at 38 and 41.
fw::PicturePtr Step(int w, int h) {
  return MakePicture(w, h, [w](int x, int) { return x < w / 2 ? 0x000000u : 0xFFFFFFu; });
}

}  // namespace

// Radius 0 returns the very same pointer at every quality. A null source gives null with or
// without the expanded canvas. A radius that truncates to no step still returns a new picture.
TEST(Blur, ZeroRadiusNilAndNoStep) {
  fw::PicturePtr p = Step(20, 10);
  for (int q : {0, 1, 2}) EXPECT_EQ(Blur(p, 0, q), p);
  EXPECT_EQ(Blur(fw::PicturePtr(), 3, 0), nullptr);
  EXPECT_EQ(Blur(fw::PicturePtr(), 3, 2, 1, true, true), nullptr);
  // Int(|0.5|) = 0: no step, a plain copy.
  fw::PicturePtr c = Blur(p, 0.5, 0);
  ASSERT_NE(c, p);
  EXPECT_TRUE(SamePixels(c, p));
  // Radius 1 at quality 2 is the shift blur with one step.
  EXPECT_TRUE(SamePixels(Blur(p, 1, 2), Blur(p, 1, 0)));
}

// Each case must leave a uniform picture uniform and at its own size. The cases include a negative
// radius, the reduced-resolution qualities and the overlay.
TEST(Blur, KeepsAFlatPictureFlat) {
  struct Case { double r; int q, shape; bool overlay; } cases[] = {
      {1, 0, 0, false}, {3, 0, 1, false}, {2, 1, 0, false}, {3, 2, 1, false},
      {10, 2, 0, false}, {10, 2, 1, true}, {4, 0, 0, true}, {-3, 1, 1, false},
  };
  for (const auto& c : cases) {
    fw::PicturePtr p = Flat(64, 48, 0x3A7FC4);
    fw::PicturePtr b = Blur(p, c.r, c.q, c.shape, c.overlay);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), 64);
    EXPECT_EQ(b->Height(), 48);
    EXPECT_EQ(Count(b, 0x3A7FC4), 64 * 48) << c.r << " q" << c.q << " shape" << c.shape;
    EXPECT_EQ(Count(p, 0x3A7FC4), 64 * 48);  // the source is untouched
  }
}

// Row 10 crosses the black-to-white step. From left to right the red value may drop by at most one
// level, which allows for rounding. The row must show at least four distinct reds, and columns 38
// and 41 must lie strictly between black and white on opposite sides of 128.
TEST(Blur, TurnsAStepIntoARamp) {
  struct Case { double r; int q, shape; } cases[] = {{3, 0, 1}, {3, 0, 0}, {4, 1, 1}, {10, 2, 1}, {3, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + " q" + std::to_string(c.q) + " shape" + std::to_string(c.shape));
    fw::PicturePtr b = Blur(Step(80, 20), c.r, c.q, c.shape, false);
    ASSERT_EQ(b->Width(), 80);
    std::set<int> levels;
    for (int x = 1; x < 80; ++x) {
      ASSERT_GE(fw::Red(At(b, x, 10)), fw::Red(At(b, x - 1, 10)) - 1) << x;
      levels.insert(fw::Red(At(b, x, 10)));
    }
    EXPECT_GE(levels.size(), 4u);  // intermediate levels around the step
    EXPECT_LT(fw::Red(At(b, 38, 10)), 128);
    EXPECT_GT(fw::Red(At(b, 41, 10)), 128);
    EXPECT_GT(fw::Red(At(b, 38, 10)), 0);
    EXPECT_LT(fw::Red(At(b, 41, 10)), 255);
  }
}

// Blur uses only the magnitude of the radius, so -3 and 3 give identical pixels for both shapes.
TEST(Blur, NegativeRadiusBlursLikeItsAbsoluteValue) {
  fw::PicturePtr p = Unique(30, 20);
  for (int shape : {0, 1}) EXPECT_TRUE(SamePixels(Blur(p, -3, 0, shape, false), Blur(p, 3, 0, shape, false)));
}

// With the canvas expanded, the picture grows by the inset on every side. The table's insets fit
// 3.3 × |radius| cut to a whole number, e.g. 3 → 9.9 → 9 and 0.5 → 1.65 → 1. The corner pixel is
// no longer the pure colour because the edge has been blurred outwards.
TEST(Blur, ExpandOffsets) {
  struct Case { double r; int inset; } cases[] = {{10, 33}, {-10, 33}, {0.5, 1}, {3, 9}};
  for (const auto& c : cases) {
    fw::PicturePtr p = Flat(200, 120, 0xCC0000);
    fw::PicturePtr b = Blur(p, c.r, 0, 0, false, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), 200 + 2 * c.inset) << c.r;
    EXPECT_EQ(b->Height(), 120 + 2 * c.inset) << c.r;
    EXPECT_EQ(At(b, c.inset + 100, c.inset + 60), 0xCC0000u) << c.r;  // the middle, far from every edge
    EXPECT_NE(At(b, 0, 0), 0xCC0000u) << c.r;
  }
  // No shift step: the source lies exactly at the inset on the new white.
  fw::PicturePtr p = Unique(6, 4);
  // Radius 0.5 gives an inset of 1, so the 6 × 4 source lands at (1, 1) on an 8 × 6 canvas, whose
  // opposite corners are (0, 0) and (7, 5).
  fw::PicturePtr b = Blur(p, 0.5, 0, 0, false, true);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(At(b, x + 1, y + 1), At(p, x, y));
  EXPECT_EQ(At(b, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(At(b, 7, 5), 0xFFFFFFu);
}

// Columns 20–39 straddle the step at 30. There the overlaid result may stray from the source by at
// most one level more than the plain blur does.
TEST(Blur, OverlayOriginalKeepsTheResultCloserToTheSource) {
  fw::PicturePtr p = Step(60, 10);
  fw::PicturePtr plain = Blur(p, 4, 0, 1, false);
  fw::PicturePtr over = Blur(p, 4, 0, 1, true);
  for (int x = 20; x < 40; ++x) {
    int want = fw::Red(At(p, x, 5));
    EXPECT_LE(std::abs(fw::Red(At(over, x, 5)) - want), std::abs(fw::Red(At(plain, x, 5)) - want) + 1) << x;
  }
}

// Pictures too small to halve or quarter must still come back non-null and at their own size for
// every quality and radius tried.
TEST(Blur, TinyPicturesSurviveEveryQuality) {
  for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {3, 1}})
    for (int q : {0, 1, 2})
      for (double r : {2.0, 6.0, 10.0}) {
        fw::PicturePtr b = Blur(Unique(w, h), r, q);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Width(), w);
        EXPECT_EQ(b->Height(), h);
      }
}

TEST(Blur, AWorkingPictureThatCannotBeMadeGivesNoPicture) {
  // The same 32000 × 1 source fails only when the expanded working picture is requested; the plain
  // radius-1 blur still returns a picture.
  fw::PicturePtr p = Flat(32000, 1, 0x000000);
  EXPECT_EQ(Blur(p, 1000, 0, 0, false, true), nullptr);  // 32000 + 2 x 3300 is too wide
  EXPECT_NE(Blur(p, 1, 0, 0, false, false), nullptr);
  // A huge radius shifts everything out of the picture: done at once.
  fw::PicturePtr flat = Flat(20, 10, 0x224466);
  EXPECT_EQ(Count(Blur(flat, 1e12, 0), 0x224466), 200);
}

// Percentages of 100, 0 and below return the source pointer itself. Sides are truncated: 50 % of
// 101 × 51 is 50 × 25, and 5 % gives 5 × 2 from 5.05 × 2.55. With keep, enlarging to 200 % holds
// the source size, while shrinking to 50 % does not.
TEST(Resize, ByPercentSizesAndSources) {
  fw::PicturePtr p = Unique(101, 51);
  struct Case { double percent; int mode; bool keep; int w, h; bool source; } cases[] = {
      {100, 0, false, 101, 51, true}, {0, 0, false, 101, 51, true},   {-20, 1, false, 101, 51, true},
      {50, 0, false, 50, 25, false},  {50, 1, false, 50, 25, false},  {50, 2, false, 50, 25, false},
      {200, 0, false, 202, 102, false}, {200, 0, true, 101, 51, false}, {50, 0, true, 50, 25, false},
      {5, 1, false, 5, 2, false},     {30, 1, false, 30, 15, false},  {60, 1, false, 60, 30, false},
      {0.5, 0, false, 101, 51, true},   // a side of 0 cannot be made: the source
      {0.5, 2, false, 101, 51, true},   // ScalePicture gives none: the source
  };
  for (const auto& c : cases) {
    fw::PicturePtr r = Resize(p, c.percent, c.mode, c.keep);
    SCOPED_TRACE(std::to_string(c.percent) + "% mode " + std::to_string(c.mode));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r == p, c.source);
    EXPECT_EQ(r->Width(), c.w);
    EXPECT_EQ(r->Height(), c.h);
  }
  EXPECT_EQ(Resize(fw::PicturePtr(), 50.0), nullptr);
  EXPECT_EQ(Resize(p, 100.0), p);
}

// Mode 1 is resolved by percentage: per the table it becomes 4 below 11 %, 3 from 11 % up to 49 %,
// and 0 from 50 % on. Modes 0, 2, 3 and 4 pass through unchanged, and 9 falls back to 0.
TEST(Resize, ModeChoiceAt5And30And60Percent) {
  struct Case { double percent; int mode, want; } cases[] = {
      {5, 1, 4}, {10.9, 1, 4}, {11, 1, 3}, {30, 1, 3}, {49, 1, 3}, {50, 1, 0}, {60, 1, 0}, {300, 1, 0},
      {30, 0, 0}, {30, 3, 3}, {30, 4, 4}, {30, 2, 2}, {30, 9, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::EffectiveResizeMode(c.percent, c.mode), c.want) << c.percent;

  // 5 %: nearest neighbour, every pixel a source pixel.
  fw::PicturePtr p = Unique(200, 200);
  // 5 % of 200 is 10, so output pixel j must be exactly source pixel 20 × j, with no averaging.
  fw::PicturePtr n = Resize(p, 5, 1, false);
  ASSERT_EQ(n->Width(), 10);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) ASSERT_EQ(At(n, j, i), At(p, 20 * j, 20 * i));
  // 30 %: row sampling; rows that are flat in the source stay flat and exact.
  fw::PicturePtr rows = MakePicture(200, 100, [](int, int y) { return fw::RGB(y, 255 - y, 2 * y); });
  // Each source row is a single colour, so sampling across a row is exact. Output row i must equal
  // source row Int(100 / 30 × i), e.g. row 1 → Int(3.33) = 3.
  fw::PicturePtr r = Resize(rows, 30, 1, false);
  ASSERT_EQ(r->Width(), 60);
  ASSERT_EQ(r->Height(), 30);
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 60; ++j) ASSERT_EQ(At(r, j, i), At(rows, 0, fw::Int(100.0 / 30 * i))) << j << "," << i;
  // 60 %: stretched; a flat picture stays flat.
  fw::PicturePtr s = Resize(Flat(50, 50, 0x123456), 60, 1, false);
  EXPECT_EQ(Count(s, 0x123456), 30 * 30);
}

TEST(Resize, KeepCanvasEnlargesTheMiddle) {
  // A 40 x 40 picture: black middle 10 x 10 (15 to 24) on white.
  fw::PicturePtr p = MakePicture(40, 40, [](int x, int y) {
    return x >= 15 && x < 25 && y >= 15 && y < 25 ? 0x000000u : 0xFFFFFFu;
  });
  fw::PicturePtr r = Resize(p, 200.0, 0, true);
  ASSERT_NE(r, p);
  EXPECT_EQ(r->Width(), 40);
  EXPECT_EQ(r->Height(), 40);
  // Enlarged twice about the middle: the black square now spans 10 to 29.
  for (auto [x, y] : {std::pair{12, 12}, {20, 20}, {27, 12}, {12, 27}, {27, 27}}) EXPECT_EQ(At(r, x, y), 0x000000u);
  for (auto [x, y] : {std::pair{5, 5}, {34, 34}, {20, 3}, {36, 20}}) EXPECT_EQ(At(r, x, y), 0xFFFFFFu);
  // Mode 2 draws the scaled picture into the source itself.
  fw::PicturePtr q = Unique(10, 10);
  // With mode 2 and keep, the returned pointer is the source. Comparing it with a fresh Unique(10,
  // 10) proves its pixels were overwritten.
  fw::PicturePtr same = Resize(q, 200.0, 2, true);
  EXPECT_EQ(same, q);
  EXPECT_FALSE(SamePixels(q, Unique(10, 10)));
}

// Mode 2 fits inside the box keeping the aspect and never enlarges: 400 × 100 into 100 × 50 gives
// 100 × 25, and 50 × 40 stays 50 × 40 but as a new picture. Mode 0 takes the box exactly. Mode 3,
// a zero side or a negative mode returns the source.
TEST(Resize, ToASize) {
  fw::PicturePtr wide = Unique(400, 100);
  fw::PicturePtr small = Unique(50, 40);
  struct Case { fw::PicturePtr src; int a, b, mode, w, h; bool source; } cases[] = {
      {wide, 100, 50, 2, 100, 25, false}, {small, 100, 50, 2, 50, 40, false}, {wide, 30, 70, 0, 30, 70, false},
      {wide, 50, 200, 1, 200, 200, false}, {wide, 10, 10, 3, 400, 100, true}, {wide, 0, 10, 2, 400, 100, true},
      {wide, 0, 0, 0, 400, 100, true},    {wide, 10, 10, -2, 400, 100, true},
  };
  for (const auto& c : cases) {
    // A fresh recorder per case; none of these resizes may beep or show a message.
    fw::RecordingNotifier rec;
    fw::PicturePtr r = Resize(c.src, c.a, c.b, c.mode);
    SCOPED_TRACE(std::to_string(c.a) + "x" + std::to_string(c.b) + " mode " + std::to_string(c.mode));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r == c.src, c.source);
    EXPECT_EQ(r->Width(), c.w);
    EXPECT_EQ(r->Height(), c.h);
    EXPECT_TRUE(rec.events.empty());
  }
  fw::RecordingNotifier rec;
  // Mode 4 is refused: it returns null, beeps, then shows the not-implemented message, in that
  // order.
  EXPECT_EQ(Resize(wide, 10, 10, 4), nullptr);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"beep", "message:kResizeModeRestrictToPercent not implemented."}));
  EXPECT_EQ(Resize(fw::PicturePtr(), 10, 10, 0), nullptr);
}

// Halving 8 × 6 to 4 × 3: output (j, i) must be the per-channel integer mean of the 2 × 2 block at
// (2j, 2i). A 50 % resize in mode 2 must give the same pixels.
TEST(ScalePicture, HalfSizeAveragesEachTwoByTwoBlock) {
  fw::PicturePtr p = Unique(8, 6);
  fw::PicturePtr h = ScalePicture(p, 4, 3);
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      fw::Color s[4] = {At(p, 2 * j, 2 * i), At(p, 2 * j + 1, 2 * i), At(p, 2 * j, 2 * i + 1),
                        At(p, 2 * j + 1, 2 * i + 1)};
      int r = 0, g = 0, b = 0;
      for (fw::Color c : s) r += fw::Red(c), g += fw::Green(c), b += fw::Blue(c);
      ASSERT_EQ(At(h, j, i), fw::RGB(r / 4, g / 4, b / 4)) << j << "," << i;
    }
  EXPECT_TRUE(SamePixels(Resize(p, 50.0, 2, false), h));
}

TEST(ScalePicture, ClampsItsSamplesAndRejectsWhatItCannotMake) {
  fw::PicturePtr p = Unique(3, 3);
  fw::PicturePtr big = ScalePicture(p, 75, 90);  // 25 and 30 times: samples past the edge
  ASSERT_NE(big, nullptr);
  // Samples past the edge are clamped, so the last output pixel repeats the bottom-right source
  // pixel.
  EXPECT_EQ(At(big, 74, 89), At(p, 2, 2));
  EXPECT_EQ(At(big, 0, 0), At(p, 0, 0));
  fw::PicturePtr down = ScalePicture(Unique(100, 100), 7, 3);  // factors below 0.5
  EXPECT_EQ(down->Width(), 7);
  EXPECT_EQ(ScalePicture(fw::PicturePtr(), 4, 4), nullptr);
  EXPECT_EQ(ScalePicture(p, 0, 4), nullptr);
  EXPECT_EQ(ScalePicture(p, 4, -1), nullptr);
}

TEST(LayerPath, EveryStyleMakesAFullSizeLayer) {
  // The renderer's path for a 1000-pixel layer: half size, tile, flip, blur,
  // copy; and full-size ring layers. Its speed is measured by the render
  // benchmarks; here every step must hand on a picture of the right size.
  for (int style : {0, 1, 2, 3, 4, 5}) {
    std::vector<fw::Color> list{0x102030, 0xF0A040, 0x30C0E0};
    // Styles 0, 1 and 4 are made at 500 and tiled 2 × 2 up to 1000; the others are made at 1000
    // directly.
    bool tiled = style == 0 || style == 1 || style == 4;
    int side = tiled ? 500 : 1000;
    fw::PicturePtr layer = Gradient(side, side, style, list, 50, 50);
    ASSERT_NE(layer, nullptr);
    if (tiled) {
      layer = Tile(layer, 2, 2);
      Flip(layer, 2, 2);
    }
    // Radius 3 at quality 2 takes the half-size path, which must come back at the layer's full
    // size.
    layer = Blur(layer, 3, 2, 1, false, false);
    layer = ImagePlayUtilityLibrary::CopyPicture(layer);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Width(), 1000) << style;
    EXPECT_EQ(layer->Height(), 1000) << style;
  }
}
