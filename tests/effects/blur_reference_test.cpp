// The blur and the four-sample scaling against references built step by step
// with plain picture drawing: the shift blur as a half-transparent copy laid
// over the picture at each offset, the reduced-resolution passes as the
// resizes and shift blurs they are made of.
#include <gtest/gtest.h>

#include <string>

#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/effects_helpers.h"
#include "framework/Graphics.h"

using namespace ImagePlayEffectsLibrary;
using namespace effects_test;

namespace {

// Busy content: neighbouring pixels differ in every channel, so any change
// of a shift, a radius or a sample position shows.
fw::PicturePtr Busy(int w, int h) {
  return MakePicture(w, h, [](int x, int y) {
    return fw::RGB((x * 23 + y * 7) % 256, (y * 29 + x * x) % 256, (x * y * 13 + 40) % 256);
  });
}

// One shift-blur pass of radius n .. 1, drawn the plain way: a copy under a
// grey 0x7F7F7F mask laid over the picture at each offset in turn.
void ReferenceShiftBlur(const fw::PicturePtr& u, int radius, bool diagonal) {
  fw::PicturePtr c = fw::Picture::Create(u->Width(), u->Height());
  fw::Graphics& mg = c->Mask(true)->GetGraphics();
  mg.ForeColor = 0x7F7F7F;
  mg.FillRect(0, 0, u->Width(), u->Height());
  for (int n = radius; n >= 1; --n) {
    const std::pair<int, int> diagonalSteps[] = {{-n, -n}, {-n, n}, {n, n}, {n, -n}};
    const std::pair<int, int> straightSteps[] = {{-n, 0}, {n, 0}, {0, -n}, {0, n}};
    for (auto [dx, dy] : diagonal ? diagonalSteps : straightSteps) {
      c->GetGraphics().DrawPicture(u.get(), 0, 0);
      u->GetGraphics().DrawPicture(c.get(), dx, dy);
    }
  }
}

fw::PicturePtr Copy(const fw::PicturePtr& p) {
  fw::PicturePtr c = fw::Picture::Create(p->Width(), p->Height());
  c->GetGraphics().DrawPicture(p.get(), 0, 0);
  return c;
}

std::string FirstDifference(const fw::PicturePtr& actual, const fw::PicturePtr& expected) {
  if (actual->Width() != expected->Width() || actual->Height() != expected->Height()) return "size";
  for (int y = 0; y < actual->Height(); ++y)
    for (int x = 0; x < actual->Width(); ++x)
      if (At(actual, x, y) != At(expected, x, y)) {
        char text[80];
        snprintf(text, sizeof text, "(%d, %d) is %06X instead of %06X", x, y, At(actual, x, y), At(expected, x, y));
        return text;
      }
  return "";
}

}  // namespace

TEST(BlurReference, ShiftBlurIsTheHalfCopyLaidOverAtEachOffsetInOrder) {
  for (bool diagonal : {true, false})
    for (int radius : {1, 3}) {
      SCOPED_TRACE((diagonal ? "diagonal radius " : "straight radius ") + std::to_string(radius));
      fw::PicturePtr p = Busy(17, 13);
      fw::PicturePtr want = Copy(p);
      ReferenceShiftBlur(want, radius, diagonal);
      EXPECT_EQ(FirstDifference(Blur(p, radius, 0, diagonal ? 0 : 1, false), want), "");
    }
}

// Radius 3, quality 1: k = Int(3 - Round(1.2)) = 2 at half size, back to
// full size, then one pass of radius 1.
TEST(BlurReference, QualityOneBlursAtHalfSizeAndFinishesWithRadiusOne) {
  for (int shape : {0, 1}) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    fw::PicturePtr p = Busy(24, 20);
    fw::PicturePtr u = Resize(Copy(p), 50.0);
    ReferenceShiftBlur(u, 2, shape == 0);
    u = Resize(u, 24, 20, 0);
    ReferenceShiftBlur(u, 1, shape == 0);
    EXPECT_EQ(FirstDifference(Blur(p, 3, 1, shape, false), u), "");

    // Quality 2 at the same radius: the same without the last pass.
    fw::PicturePtr v = Resize(Copy(p), 50.0);
    ReferenceShiftBlur(v, 2, shape == 0);
    v = Resize(v, 24, 20, 0);
    EXPECT_EQ(FirstDifference(Blur(p, 3, 2, shape, false), v), "");
  }
}

// Radius 10, quality 2: s = 4, k = 6; radius 3 at a quarter of the size,
// doubled, radius 4, back to full size.
TEST(BlurReference, QualityTwoAboveFiveBlursAtAQuarterThenAtHalfSize) {
  for (int shape : {0, 1}) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    fw::PicturePtr p = Busy(48, 40);
    fw::PicturePtr u = Resize(Copy(p), 25.0);
    ASSERT_EQ(u->Width(), 12);
    ReferenceShiftBlur(u, 3, shape == 0);
    u = Resize(u, 200.0);
    ReferenceShiftBlur(u, 4, shape == 0);
    u = Resize(u, 48, 40, 0);
    EXPECT_EQ(FirstDifference(Blur(p, 10, 2, shape, false), u), "");
  }
}

// ScalePicture reads four samples per pixel: across and down, at
// (old / new) x index - offset and one step further, with step 0.5 and
// offset 0.45 above a factor of 0.5 and step 2 and offset 0.75 below it.
TEST(ScalePictureReference, SamplesAtFactorsPointThreeAndPointEight) {
  struct Case {
    int w, h, nw, nh;
  };
  const Case cases[] = {{20, 30, 6, 9}, {10, 15, 8, 12}, {20, 10, 16, 3}, {30, 20, 9, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " to " + std::to_string(c.nw) + "x" +
                 std::to_string(c.nh));
    fw::PicturePtr p = Busy(c.w, c.h);
    fw::PicturePtr s = ScalePicture(p, c.nw, c.nh);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Width(), c.nw);
    auto sampling = [](double factor) { return factor > 0.5 ? std::pair{0.5, 0.45} : std::pair{2.0, 0.75}; };
    const auto [stepX, offsetX] = sampling(double(c.nw) / c.w);
    const auto [stepY, offsetY] = sampling(double(c.nh) / c.h);
    for (int i = 0; i < c.nh; ++i)
      for (int j = 0; j < c.nw; ++j) {
        const double x = double(c.w) / c.nw * j - offsetX, y = double(c.h) / c.nh * i - offsetY;
        const fw::Color q[4] = {At(p, fw::Int(x), fw::Int(y)), At(p, fw::Int(x + stepX), fw::Int(y)),
                                At(p, fw::Int(x), fw::Int(y + stepY)), At(p, fw::Int(x + stepX), fw::Int(y + stepY))};
        int r = 0, g = 0, b = 0;
        for (fw::Color v : q) r += fw::Red(v), g += fw::Green(v), b += fw::Blue(v);
        ASSERT_EQ(At(s, j, i), fw::RGB(r / 4, g / 4, b / 4)) << j << "," << i;
      }
  }
  // Worked by hand: at 0.8 across 20 pixels, column 3 samples Int(3.75 - 0.45)
  // = 3 twice; at 0.3, column 2 samples Int(6.67 - 0.75) = 5 and Int(7.92) = 7.
  fw::PicturePtr columns = MakePicture(20, 2, [](int x, int) { return fw::RGB(x * 12, 0, 0); });
  fw::PicturePtr eight = ScalePicture(columns, 16, 2);  // 0.8 across, 1:1 down
  EXPECT_EQ(fw::Red(At(eight, 3, 0)), 36);
  fw::PicturePtr three = ScalePicture(columns, 6, 2);
  EXPECT_EQ(fw::Red(At(three, 2, 0)), 72);
}
