// Gradient generators.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/PixelOps.h"
#include "effects/effects_helpers.h"
#include "framework/Graphics.h"

using namespace ImagePlayEffectsLibrary;
using namespace effects_test;
using Colours = std::vector<fw::Color>;

namespace {

constexpr fw::Color kA = 0x102030, kB = 0xF0A040, kC = 0x30C0E0;
constexpr fw::Color kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr fw::Color kSentinel = 0x00FE01;

}  // namespace

TEST(BlendColor, EndsExactStepZeroOfZeroAndFlatBlends) {
  struct Case { fw::Color a, b; int k, n; fw::Color want; } cases[] = {
      {kA, kB, 0, 10, kA},          {kA, kB, 10, 10, kB},          {kA, kB, 0, 0, kA},  // no NaN
      {kA, kB, 3, 0, kA},           {kBlack, kWhite, 9, 10, 0xE5E5E5},                   // Int(229.5)
      {kWhite, kBlack, 1, 2, 0x7F7F7F},                                                  // Int(127.5)
      {kC, kC, 7, 9, kC},           {0xFF0000FF, kBlack, 0, 4, 0x0000FF},                // opaque result
  };
  for (const auto& c : cases) EXPECT_EQ(BlendColor(c.a, c.b, c.k, c.n), c.want) << c.k << "/" << c.n;
}

TEST(Gradient, DispatchTable) {
  struct Case {
    int style;
    Colours list;
    bool picture;
    Colours after;
  } cases[] = {
      // One colour: a plain picture whatever the style.
      {0, {kA}, true, {kA}},  {3, {kA}, true, {kA}},  {4, {kA}, true, {kA}},  {6, {kA}, true, {kA}},
      {-1, {kA}, true, {kA}}, {20, {kA}, true, {kA}},
      // Two colours by style; 3 and 4 append.
      {0, {kA, kB}, true, {kA, kB}},      {1, {kA, kB}, true, {kA, kB}},  {2, {kA, kB}, true, {kA, kB}},
      {3, {kA, kB}, true, {kA, kB, kB}},  {4, {kA, kB}, true, {kA, kB, kA}}, {5, {kA, kB}, true, {kA, kB}},
      {6, {kA, kB}, false, {kA, kB}},     {-1, {kA, kB}, false, {kA, kB}}, {20, {kA, kB}, false, {kA, kB}},
      // The empty list: only the circle makes a (blank) picture.
      {0, {}, false, {}}, {1, {}, false, {}}, {2, {}, false, {}}, {3, {}, false, {}}, {4, {}, false, {}},
      {5, {}, true, {}},  {6, {}, false, {}},
  };
  for (auto& c : cases) {
    Colours list = c.list;
    fw::PicturePtr p = Gradient(24, 16, c.style, list, 50, 50);
    SCOPED_TRACE("style " + std::to_string(c.style) + ", colours " + std::to_string(c.list.size()));
    EXPECT_EQ(p != nullptr, c.picture);
    EXPECT_EQ(list, c.after);
    if (!p) continue;
    EXPECT_EQ(p->Width(), 24);
    EXPECT_EQ(p->Height(), 16);
    EXPECT_FALSE(p->HasMask());
    if (c.list.size() == 1) {
      EXPECT_EQ(Count(p, kA), 24 * 16);
    }
    if (c.list.empty()) {
      EXPECT_EQ(Count(p, kWhite), 24 * 16);
    }
  }
}

TEST(Gradient, ListGrowsOnlyWhenAPictureIsMadeAndASecondCallUsesTheLongerList) {
  for (int style : {3, 4}) {
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-3, 10}, {10, -1}}) {
      Colours list{kA, kB};
      EXPECT_EQ(Gradient(w, h, style, list, 50, 50), nullptr);
      EXPECT_EQ(list.size(), 2u) << style;
    }
    Colours list{kA, kB};
    ASSERT_NE(Gradient(40, 40, style, list, 50, 50), nullptr);
    ASSERT_NE(Gradient(40, 40, style, list, 50, 50), nullptr);
    EXPECT_EQ(list.size(), 4u);
  }
}

TEST(Gradient, SidesAtOrBelowZeroGiveNoPictureInEveryGenerator) {
  for (auto [w, h] : {std::pair{0, 0}, {0, 5}, {5, 0}, {-1, 5}, {5, -7}}) {
    Colours list{kA, kB, kC};
    EXPECT_EQ(Generator_Basic(w, h, kA), nullptr);
    EXPECT_EQ(GradientWipe(w, h, false, list), nullptr);
    EXPECT_EQ(GradientWipe(w, h, true, list), nullptr);
    EXPECT_EQ(GradientExplosion(w, h, true, list), nullptr);
    EXPECT_EQ(GradientExplosion(w, h, false, list), nullptr);
    EXPECT_EQ(GradientRadial(w, h, list, 50, 50), nullptr);
    for (double cx : {50.0, 30.0})
      for (double cy : {50.0, 70.0}) EXPECT_EQ(GradientCircle(w, h, list, cx, cy), nullptr);
    for (int style = 0; style <= 5; ++style) EXPECT_EQ(Gradient(w, h, style, list, 50, 50), nullptr);
    EXPECT_EQ(list.size(), 3u);
  }
  // A picture too large to be made is no picture, never a crash.
  Colours list{kA, kB};
  EXPECT_EQ(GradientRadial(100000, 10, list, 50, 50), nullptr);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(GradientCircle(100000, 100000, list, 50, 50), nullptr);
  EXPECT_EQ(GradientExplosion(40000, 40000, false, list), nullptr);
}

TEST(GradientWipe, ValuesAlongTheRampAtOneToOne) {
  Colours bw{kBlack, kWhite};
  fw::PicturePtr p = GradientWipe(10, 3, false, bw);
  ASSERT_NE(p, nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) {
      int v = fw::Int(x / 10.0 * 255);
      ASSERT_EQ(At(p, x, y), fw::RGB(v, v, v)) << x;
    }
  EXPECT_EQ(At(p, 9, 0), 0xE5E5E5u);  // Int(229.5); white itself is never drawn

  // Vertical, three colours over 20 rows: two segments of 10.
  Colours three{kBlack, kWhite, 0x0000FF};
  fw::PicturePtr v = GradientWipe(4, 20, true, three);
  ASSERT_NE(v, nullptr);
  for (int y = 0; y < 20; ++y) {
    fw::Color want = y < 10 ? BlendColor(kBlack, kWhite, y, 10) : BlendColor(kWhite, 0x0000FF, y - 10, 10);
    for (int x = 0; x < 4; ++x) ASSERT_EQ(At(v, x, y), want) << y;
  }
}

TEST(GradientWipe, OtherSizesStretchTheStripAndShortSidesGiveNoPicture) {
  Colours list{kA, kB, kC};
  fw::PicturePtr p = GradientWipe(401, 7, false, list);  // seg 200: a 400-pixel strip
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(At(p, 0, 0), kA);
  EXPECT_EQ(At(p, 200, 6), kB);
  EXPECT_EQ(ChannelDiff(At(p, 400, 3), kC), 1);
  // Channels move monotonically within each segment.
  for (int x = 1; x <= 200; ++x) ASSERT_GE(fw::Blue(At(p, x, 0)), fw::Blue(At(p, x - 1, 0)));
  // Fewer pixels than segments: no strip, no picture.
  EXPECT_EQ(GradientWipe(1, 5, false, list), nullptr);
  EXPECT_EQ(GradientWipe(5, 1, true, list), nullptr);
  Colours one{kA};
  EXPECT_EQ(GradientWipe(5, 5, true, one), nullptr);
}

TEST(GradientExplosion, TooFewStepsGiveThePlainLastColour) {
  Colours list{kA, kB, kC};
  fw::PicturePtr p = GradientExplosion(3, 3, true, list);  // steps = (3 \ 2) \ 2 = 0
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Count(p, kC), 9);
}

TEST(GradientExplosion, RingsBySampling) {
  for (bool ovals : {true, false}) {
    SCOPED_TRACE(ovals ? "ovals" : "rectangles");
    Colours list{kBlack, kWhite};
    fw::PicturePtr p = GradientExplosion(200, 200, ovals, list);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(list.size(), ovals ? 2u : 3u);
    EXPECT_EQ(At(p, 100, 100), kBlack);  // group 0 is plain colour 0
    if (!ovals) {
      // The duplicate last colour is plain white at the border.
      for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 199}, {199, 199}, {100, 0}, {0, 57}})
        EXPECT_EQ(At(p, x, y), kWhite) << x << "," << y;
    } else {
      for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 199}, {199, 199}}) EXPECT_GT(fw::Red(At(p, x, y)), 100);
    }
    // Monotonic along rays from the centre; symmetric within a blend step.
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}}) {
      int last = 0;
      for (int t = 0; t < 100; ++t) {
        int r = fw::Red(At(p, 100 + dx * t, 100 + dy * t));
        ASSERT_GE(r, last - 1) << dx << "," << dy << " t=" << t;
        last = std::max(last, r);
      }
    }
    for (int y = 0; y < 200; y += 3)
      for (int x = 0; x < 200; x += 3) {
        ASSERT_LE(ChannelDiff(At(p, x, y), At(p, 199 - x, y)), 12) << x << "," << y;
        ASSERT_LE(ChannelDiff(At(p, x, y), At(p, x, 199 - y)), 12) << x << "," << y;
      }
  }
}

TEST(GradientRadial, RampOfThreeColoursOn400) {
  Colours list{kA, kB, kC};
  fw::PicturePtr p = GradientRadial(400, 400, list, 50, 50);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(list, (Colours{kA, kB, kC, kA}));
  EXPECT_EQ(At(p, 0, 0), kA);  // the first line, ramp entry 0
}

TEST(GradientRadial, TopRowAndLeftColumnShowTheRampInWalkOrder) {
  // On a square with a centred centre no later line reaches the top row or
  // the left column, so their pixels show the ramp entry of their own line:
  // top (x, 0) is entry x; after the w + 1 top, h + 1 right and w + 3 bottom
  // lines, the left side walks up from (0, h), so (0, y) is entry
  // 2w + h + 5 + (h - y). Each segment has steps + 1 entries.
  for (int side : {200, 400}) {
    SCOPED_TRACE(side);
    Colours list{kA, kB, kC};
    fw::PicturePtr p = GradientRadial(side, side, list, 50, 50);
    ASSERT_NE(p, nullptr);
    const int w = side, h = side, U = static_cast<int>(list.size()) - 1, P = 2 * w + 2 * h + 4, steps = P / U;
    Colours ramp;
    for (int j = 1; j <= U; ++j)
      for (int k = 0; k <= steps; ++k) ramp.push_back(BlendColor(list[j - 1], list[j], k, steps));
    for (int t = 0; t < P - U * steps + 1; ++t) ramp.push_back(list[U]);
    for (int x = 1; x < w; ++x) ASSERT_EQ(At(p, x, 0), ramp[x]) << "top " << x;
    for (int y = 0; y < h; ++y) ASSERT_EQ(At(p, 0, y), ramp[2 * w + h + 5 + (h - y)]) << "left " << y;
  }
}

TEST(GradientRadial, BySamplingCornersRaysAndSymmetry) {
  Colours list{kBlack, kWhite};  // becomes black, white, black
  fw::PicturePtr p = GradientRadial(200, 200, list, 50, 50);
  ASSERT_NE(p, nullptr);
  auto red = [&](int x, int y) { return fw::Red(At(p, x, y)); };
  EXPECT_EQ(At(p, 0, 0), kBlack);
  EXPECT_GE(red(199, 199), 250);
  // Along the top edge the ramp rises; along the left edge it falls back.
  for (int x = 1; x < 200; ++x) ASSERT_GE(red(x, 0), red(x - 1, 0)) << x;
  for (int y = 1; y < 200; ++y) ASSERT_GE(red(0, y), red(0, y - 1) - 1) << y;
  // Symmetric about the diagonal through the first corner.
  for (int t = 0; t < 200; t += 7) EXPECT_NEAR(red(t, 0), red(0, t), 3) << t;
  // Nearly constant along a ray from the centre.
  for (auto [bx, by] : {std::pair{40, 0}, {199, 60}, {150, 199}, {0, 120}}) {
    int ref = red(bx, by);
    for (int t = 0; t <= 80; t += 4) {
      int x = bx + (100 - bx) * t / 100, y = by + (100 - by) * t / 100;
      ASSERT_NEAR(red(x, y), ref, 8) << bx << "," << by << " t=" << t;
    }
  }
}

TEST(LibraryDrawing, RingsAndLinesLeaveNoUncoveredPixel) {
  const std::pair<int, int> sizes[] = {{50, 50}, {101, 37}, {37, 101}, {400, 400}, {333, 120}, {64, 200}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // Oval rings of a two-colour list; rectangles with the list as their
    // generator lengthens it.
    for (bool ovals : {true, false}) {
      fw::PicturePtr p = Flat(w, h, kSentinel);
      Colours list = ovals ? Colours{kA, kB} : Colours{kA, kB, kB};
      detail::DrawExplosionRings(*p, ovals, list);
      EXPECT_EQ(Count(p, kSentinel), 0) << (ovals ? "ovals" : "rectangles");
    }
    for (auto [cx, cy] : {std::pair{50.0, 50.0}, {0.0, 0.0}, {100.0, 100.0}, {30.0, 80.0}, {100.0, 10.0}}) {
      fw::PicturePtr p = Flat(w, h, kSentinel);
      Colours list{kA, kB, kA};
      detail::DrawRadialLines(*p, list, cx, cy);
      EXPECT_EQ(Count(p, kSentinel), 0) << "radial " << cx << "," << cy;
    }
  }
  fw::PicturePtr tiny = Flat(7, 7, kSentinel);
  Colours list{kA, kB, kA};
  detail::DrawRadialLines(*tiny, list, 50, 50);
  EXPECT_EQ(Count(tiny, kSentinel), 0);
}

TEST(GradientCircle, PerPixelMatchesTheDistanceRamp) {
  const Colours list{kA, kB, kC};
  struct Case { int w, h; double cx, cy; } cases[] = {{37, 23, 30, 70}, {20, 20, 100, 100}, {9, 31, 0, 10}};
  for (const auto& c : cases) {
    fw::PicturePtr p = GradientCircle(c.w, c.h, list, c.cx, c.cy);
    ASSERT_NE(p, nullptr);
    int steps = std::max(c.w, c.h) / 2;
    Colours ramp;
    for (int j = 1; j <= 2; ++j)
      for (int k = 0; k < steps; ++k) ramp.push_back(BlendColor(list[j - 1], list[j], k, steps));
    double X = fw::Int(c.w * (c.cx / 100)), Y = fw::Int(c.h * (c.cy / 100));
    auto dist = [&](double x, double y) { return std::hypot(x - X, y - Y); };
    double far = std::max({dist(0, 0), dist(c.w, 0), dist(0, c.h), dist(c.w, c.h)});
    double R = static_cast<double>(ramp.size() - 1);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        double d = std::sqrt((x - X) * (x - X) + (y - Y) * (y - Y));
        ASSERT_EQ(At(p, x, y), ramp[fw::Int(R * (d / far))]) << x << "," << y;
      }
  }
  // Centre (100, 100): bottom-right pixel colour 0, top-left the last entry.
  Colours bw{kBlack, kWhite};
  fw::PicturePtr p = GradientCircle(20, 20, bw, 100, 100);
  EXPECT_EQ(At(p, 19, 19), kBlack);
  EXPECT_EQ(At(p, 0, 0), BlendColor(kBlack, kWhite, 19, 20));
}

TEST(GradientCircle, MirroredPathsAreSymmetric) {
  const Colours list{kA, kB, kC};
  struct Case { int w, h; double cx, cy; bool acrossX, acrossY; } cases[] = {
      {5, 5, 50, 50, true, true},     {6, 6, 50, 50, true, true},    {101, 60, 50, 50, true, true},
      {3, 2, 50, 50, true, true},     {40, 31, 20, 50, false, true}, {33, 40, 50, 80, true, false},
  };
  for (const auto& c : cases) {
    fw::PicturePtr p = GradientCircle(c.w, c.h, list, c.cx, c.cy);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(MirrorSymmetric(p, c.acrossX, c.acrossY)) << c.w << "x" << c.h << " " << c.cx << "," << c.cy;
    EXPECT_EQ(Count(p, kWhite), 0) << c.w << "x" << c.h;
  }
  // The centred 5 x 5 is its 3 x 3 quarter mirrored (the quarters overlap).
  fw::PicturePtr q = GradientCircle(3, 3, list, 100, 100);
  fw::PicturePtr p = GradientCircle(5, 5, list, 50, 50);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(p, x, y), At(q, std::min(x, 4 - x), std::min(y, 4 - y)));
  // The darkest pixel of a centred circle is in the middle.
  Colours bw{kBlack, kWhite};
  fw::PicturePtr c = GradientCircle(41, 41, bw, 50, 50);
  EXPECT_LT(fw::Red(At(c, 20, 20)), fw::Red(At(c, 10, 20)));
  EXPECT_LT(fw::Red(At(c, 10, 20)), fw::Red(At(c, 0, 20)));
}

TEST(GradientCircle, FailurePathsReturnThePictureDrawnSoFar) {
  Colours empty;
  Colours three{kA, kB, kC};
  struct Case { int w, h; double cx, cy; const Colours* list; } cases[] = {
      {30, 20, 50, 50, &empty}, {30, 20, 10, 10, &empty}, {30, 20, 50, 10, &empty}, {30, 20, 10, 50, &empty},
      {1, 1, 10, 10, &three},   {2, 1, 50, 50, &three},  // a larger side shorter than U: empty ramp
  };
  for (const auto& c : cases) {
    fw::PicturePtr p = GradientCircle(c.w, c.h, *c.list, c.cx, c.cy);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Width(), c.w);
    EXPECT_EQ(Count(p, kWhite), c.w * c.h);
  }
}

// The box rings are written straight into the rows: each outline must be
// exactly the one Cairo draws for DrawRect without anti-aliasing (inside,
// clipped at every side, the pen meeting itself), whatever band of rows
// writes it.
TEST(GradientExplosion, RingOutlinesAreThoseOfDrawRect) {
  struct Rect {
    int x, y, w, h, pen;
  } rects[] = {
      {3, 2, 20, 15, 2}, {0, 0, 40, 30, 2}, {-5, -4, 50, 38, 2}, {-5, 10, 20, 40, 2}, {30, 25, 20, 20, 2},
      {10, 10, 4, 9, 2}, {10, 10, 5, 5, 2},  {12, 7, 1, 1, 2},    {8, 6, 9, 7, 4},     {-60, -60, 30, 30, 2},
      {5, 5, 0, 8, 2},   {5, 5, 8, -3, 2},
  };
  const fw::Color colour = 0x3A7BC4;
  for (const Rect& r : rects) {
    SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
                 std::to_string(r.h) + " pen " + std::to_string(r.pen));
    std::mt19937 rng(static_cast<unsigned>(r.x * 7 + r.w));
    fw::PicturePtr cairo = fw::Picture::Create(40, 30), direct = fw::Picture::Create(40, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) cairo->Row(y)[x] = direct->Row(y)[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
    fw::Graphics& g = cairo->GetGraphics();
    g.AntiAlias = false;
    g.PenWidth = g.PenHeight = r.pen;
    g.ForeColor = colour;
    g.DrawRect(r.x, r.y, r.w, r.h);
    const effects_internal::PixelView v(*direct);
    for (auto [first, end] : {std::pair{0, 11}, {11, 12}, {12, 30}})
      effects_internal::FrameRows(v, first, end, r.x, r.y, r.w, r.h, r.pen, colour);
    EXPECT_TRUE(SamePixels(cairo, direct));
  }
}
