// Picture copies and scaled copies.
#include <gtest/gtest.h>

#include "effects/ImagePlayUtilityLibrary.h"
#include "effects/effects_helpers.h"
#include "framework/Graphics.h"

using namespace ImagePlayUtilityLibrary;
using namespace effects_test;

namespace {

// A picture with a mask: left third opaque, middle half transparent, right
// third fully transparent; colour everywhere dark red.
fw::PicturePtr Masked(int w = 30, int h = 10) {
  // With w = 30 the mask is opaque for columns 0–9, half (0x808080) for 10–19 and transparent for
  // 20–29. The colour underneath stays 0x800000 everywhere.
  fw::PicturePtr p = Flat(w, h, 0x800000);
  fw::Picture* m = p->Mask(true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m->Surface().SetPixel(x, y, x < w / 3 ? 0x000000 : x < 2 * w / 3 ? 0x808080 : 0xFFFFFF);
  return p;
}

// Copies the mask's pixels into a plain picture so that masks can be compared with SamePixels.
fw::PicturePtr MaskCopy(const fw::PicturePtr& p) {
  fw::PicturePtr m = fw::Picture::Create(p->Width(), p->Height());
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) m->Surface().SetPixel(x, y, p->Mask(false)->Surface().Pixel(x, y));
  return m;
}

}  // namespace

TEST(Copies, NilSources) {
  EXPECT_EQ(CopyPicture(nullptr), nullptr);
  EXPECT_EQ(Scale(nullptr, 2), nullptr);
  EXPECT_EQ(ScaleDeep(nullptr, 2), nullptr);
  EXPECT_EQ(CopyPictureDeep(nullptr), nullptr);
}

// CopyPicture flattens: the mask is dropped and each pixel becomes the colour composed over white.
// Writing to the copy leaves the source alone.
TEST(Copies, CopyPictureIsASeparateFlatCopy) {
  fw::PicturePtr p = Unique(13, 7);
  fw::PicturePtr c = CopyPicture(p);
  ASSERT_NE(c, p);
  EXPECT_TRUE(SamePixels(c, p));
  c->Surface().SetPixel(0, 0, 0x000000);
  EXPECT_NE(At(p, 0, 0), 0x000000u);

  fw::PicturePtr m = Masked();
  fw::PicturePtr f = CopyPicture(m);
  EXPECT_FALSE(f->HasMask());
  EXPECT_EQ(At(f, 2, 5), 0x800000u);   // opaque: the colour
  EXPECT_EQ(At(f, 28, 5), 0xFFFFFFu);  // transparent: the new picture's white
  fw::Color half = At(f, 15, 5);       // half transparent: a blend of both
  EXPECT_NEAR(fw::Red(half), (0x80 + 0xFF) / 2, 3);
  EXPECT_NEAR(fw::Green(half), 0x7F, 3);
}

// Factor 1 returns the source pointer; any other factor gives a new unmasked picture with
// truncated sides, e.g. 0.333 × 60 = 19.98 → 19.
TEST(Copies, ScaleSizesAndIdentity) {
  fw::PicturePtr p = Unique(100, 60);
  EXPECT_EQ(Scale(p, 1), p);
  struct Case { double f; int w, h; } cases[] = {{0.5, 50, 30}, {2, 200, 120}, {1.0000001, 100, 60}, {0.333, 33, 19}};
  for (const auto& c : cases) {
    fw::PicturePtr s = Scale(p, c.f);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s, p);
    EXPECT_EQ(s->Width(), c.w) << c.f;
    EXPECT_EQ(s->Height(), c.h) << c.f;
    EXPECT_FALSE(s->HasMask());
  }
  EXPECT_EQ(Scale(p, 0.001), nullptr);  // a side below one pixel cannot be made
  EXPECT_EQ(Count(Scale(Flat(10, 10, 0x445566), 3), 0x445566), 900);
}

TEST(Copies, CopyPictureDeepKeepsTheMaskAndLeavesTheSourceUnchanged) {
  fw::PicturePtr p = Masked();
  fw::PicturePtr maskBefore = MaskCopy(p);
  // Setting the mask graphics' foreground colour first lets the test check that it still reads
  // 0x123456 after the deep copy.
  fw::Graphics& mg = p->Mask(false)->GetGraphics();
  mg.ForeColor = 0x123456;
  fw::PicturePtr colourBefore = CopyPicture(Flat(30, 10, 0x800000));

  fw::PicturePtr d = CopyPictureDeep(p);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d, p);
  EXPECT_EQ(d->Width(), 30);
  ASSERT_TRUE(d->HasMask());
  EXPECT_TRUE(SamePixels(MaskCopy(d), maskBefore));
  EXPECT_EQ(Count(d, 0x800000), 300);  // the colour under transparent parts too
  // The source: same mask, same colour, same mask-graphics foreground colour.
  EXPECT_TRUE(SamePixels(MaskCopy(p), maskBefore));
  EXPECT_TRUE(SamePixels(p, colourBefore));
  EXPECT_EQ(p->Mask(false)->GetGraphics().ForeColor, 0x123456u);
}

TEST(Copies, ScaleDeepNeverMakesTheSourceTransparent) {
  fw::PicturePtr p = Unique(8, 8);
  // Deep-scaling an unmasked picture gives a copy with a fully opaque mask and adds no mask to the
  // source.
  fw::PicturePtr d = ScaleDeep(p, 1);
  EXPECT_FALSE(p->HasMask());  // left untouched
  ASSERT_TRUE(d->HasMask());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(d->AlphaAt(x, y), 255);  // the copy is opaque
  EXPECT_TRUE(SamePixels(d, p));
}

TEST(Copies, ScaleDeepScalesColourAndMask) {
  fw::PicturePtr p = Masked(30, 10);
  // Doubling maps columns 5, 30 and 55 back to 2, 15 and 27, one in each mask band: opaque, half,
  // transparent. 1200 = 60 × 20, so the colour is kept everywhere.
  fw::PicturePtr d = ScaleDeep(p, 2);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Width(), 60);
  EXPECT_EQ(d->Height(), 20);
  EXPECT_EQ(Count(d, 0x800000), 1200);
  EXPECT_EQ(d->AlphaAt(5, 10), 255);
  EXPECT_NEAR(d->AlphaAt(30, 10), 0x7F, 1);
  EXPECT_EQ(d->AlphaAt(55, 10), 0);
  // 0.01 shrinks 30 × 10 below one pixel, so the result is null.
  EXPECT_EQ(ScaleDeep(p, 0.01), nullptr);
}
