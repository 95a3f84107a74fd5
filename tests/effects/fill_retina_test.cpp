/*
 * Checks the translucent rectangle fill, whose colour and opacity are module-wide state set by
 * FillRectPlusSetup and read by each later FillRectPlus call. Also checks the helpers that read a
 * drawing surface's device scale and set its interpolation. Before any setup DrawO is null and a
 * fill leaves the picture white, which is why that test relies on a fresh process.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "effects/FillRectPlusModule.h"
#include "effects/RetinaSupport.h"
#include "framework/Picture.h"

using namespace FillRectPlusModule;

namespace {

int RedAt(const fw::PicturePtr& p, int x, int y) { return fw::Red(p->Surface().Pixel(x, y)); }

}  // namespace

TEST(FillRectPlus, BeforeAnySetupDrawsNothing) {
  ASSERT_EQ(DrawO, nullptr);  // each test runs in its own process
  auto p = fw::Picture::Create(10, 10);
  FillRectPlus(p->GetGraphics(), 0, 0, 10, 10);
  EXPECT_EQ(p->Surface().Pixel(5, 5), 0xFFFFFFu);
}

TEST(FillRectPlus, DarkensExactlyItsRectangle) {
  auto p = fw::Picture::Create(130, 80);
  // 30 % black over white leaves 255 × 0.7 = 178.5. The checks bracket the filled area, x 10–109
  // and y 20–69, with white just outside it.
  FillRectPlusSetup(0x000000, 0.3);
  FillRectPlus(p->GetGraphics(), 10, 20, 100, 50);
  // 30 % black over white: about 0xb3 inside.
  EXPECT_NEAR(RedAt(p, 10, 20), 0xB3, 1);
  EXPECT_NEAR(RedAt(p, 109, 69), 0xB3, 1);
  EXPECT_EQ(p->Surface().Pixel(9, 20), 0xFFFFFFu);
  EXPECT_EQ(p->Surface().Pixel(110, 69), 0xFFFFFFu);
  EXPECT_EQ(p->Surface().Pixel(10, 70), 0xFFFFFFu);
  EXPECT_EQ(p->Surface().Pixel(10, 19), 0xFFFFFFu);
}

TEST(FillRectPlus, SizesBelowOneAndNoOpacityDrawNothing) {
  auto p = fw::Picture::Create(60, 60);
  FillRectPlusSetup(0x000000, 0.5);
  FillRectPlus(p->GetGraphics(), 5, 5, 0, 50);
  FillRectPlus(p->GetGraphics(), 5, 5, 50, -1);
  // Opacity 0 leaves bNotTransparent true, yet the sampled pixels stay white, as they do for a
  // negative opacity and for sizes below one.
  FillRectPlusSetup(0xFF0000, 0.0);
  EXPECT_TRUE(bNotTransparent);
  FillRectPlus(p->GetGraphics(), 0, 0, 60, 60);
  FillRectPlusSetup(0xFF0000, -1.0);
  FillRectPlus(p->GetGraphics(), 0, 0, 60, 60);
  for (int y = 0; y < 60; y += 7)
    for (int x = 0; x < 60; x += 7) ASSERT_EQ(p->Surface().Pixel(x, y), 0xFFFFFFu);
}

TEST(FillRectPlus, ALaterSetupReplacesColourAndOpacity) {
  auto p = fw::Picture::Create(20, 10);
  FillRectPlusSetup(0x000000, 0.3);
  FillRectPlusSetup(0x00FF00, 0.15);
  EXPECT_EQ(cFillcolor, 0x00FF00u);
  FillRectPlus(p->GetGraphics(), 0, 0, 20, 10);
  fw::Color c = p->Surface().Pixel(3, 3);
  EXPECT_NEAR(fw::Red(c), 217, 1);  // 255 * 0.85
  EXPECT_EQ(fw::Green(c), 255);
}

TEST(RetinaSupport, MultipleIsTheDeviceScaleAndInterpolationIsKept) {
  auto p = fw::Picture::Create(4, 4);
  EXPECT_EQ(RetinaSupport::GetRetinaMultiple(p->GetGraphics()), 1);
  EXPECT_EQ(RetinaSupport::GetRetinaMultiple(static_cast<fw::Graphics*>(nullptr)), 1);
  // An 8 × 8 surface with device scale 2 is wrapped as 4 × 4 graphics, so the multiple reads 2.
  // The surface is destroyed only after the graphics has left scope.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  cairo_surface_set_device_scale(s, 2, 2);
  {
    fw::Graphics g(s, 4, 4);
    EXPECT_EQ(RetinaSupport::GetRetinaMultiple(g), 2);
    RetinaSupport::SetInterpolation(g, 4);
    EXPECT_EQ(g.Interpolation, 4);
  }
  cairo_surface_destroy(s);
  RetinaSupport::SetInterpolation(static_cast<fw::Graphics*>(nullptr), 1);  // no crash
}
