// The frames of the board's two transitions, pixel by pixel at retina
// multiples 1 and 2: the slide-in pushes the old picture out to the left
// and brings the new one in from the right, each at the canvas's top, under
// a one-point outline; the cross-fade lays the new look exactly over the
// old one. Pictures of fine stripes show a shift of a single pixel.
#include <gtest/gtest.h>

#include <memory>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "play/SlideIn.h"
#include "support/DeviceSurface.h"

namespace {

constexpr int kW = 40, kH = 30;

// A picture of w x h pixels whose colour changes from each pixel to the
// next across and down, in a pattern that repeats only every 5 and 3
// pixels: a shift by 1 or 2 pixels changes it.
uint32_t StripeAt(uint32_t base, int x, int y) { return base | (0x20 * (x % 5 + 1)) << 8 | 0x30 * (y % 3 + 1); }
fw::PicturePtr Stripes(int w, int h, uint32_t base) {
  fw::PicturePtr p = fw::Picture::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Surface().SetPixel(x, y, StripeAt(base, x, y));
  return p;
}

constexpr uint32_t kOld = 0xA00000, kNew = 0x400000;

TEST(TransitionFrames, PicturesLieAtTheirPlacesToThePixel) {
  const struct {
    const char* what;
    bool slide;
    double progress;
    int newLeft;  // points: W x progress as an integer for the slide
  } kCases[] = {
      {"slide-in halfway", true, 0.5, 20},
      {"slide-in a quarter in", true, 0.75, 30},
      {"slide-in's last frame", true, 0.0, 0},
      {"cross-fade's last frame", false, 0.0, 0},
      {"cross-fade's first frame", false, 1.0, kW},
  };
  for (int rm : {1, 2}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + " at multiple " + std::to_string(rm));
      test_support::DeviceSurface canvas(kW, kH, rm);
      const fw::PicturePtr oldPic = Stripes(kW * rm, kH * rm, kOld);
      const fw::PicturePtr newPic = Stripes(kW * rm, kH * rm, kNew);
      if (c.slide) {
        SlideIn::DrawFrame(canvas.g(), oldPic, newPic, c.progress, 0xFFFFFF);
      } else {
        CrossFade::DrawFrame(canvas.g(), oldPic, newPic, c.progress);
      }
      int wrong = 0;
      for (int y = 0; y < kH * rm; ++y) {
        for (int x = 0; x < kW * rm; ++x) {
          const bool outline = c.slide && (x < rm || y < rm || x >= (kW - 1) * rm || y >= (kH - 1) * rm);
          const int split = c.newLeft * rm;
          uint32_t want;
          if (outline) {
            want = 0xFFFFFF;
          } else if (x < split) {
            want = StripeAt(kOld, x + (c.slide ? kW * rm - split : 0), y);
          } else {
            want = StripeAt(kNew, x - (c.slide ? split : 0), y);
          }
          if (canvas.Pixel(x, y) != want && wrong++ < 3) {
            ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << canvas.Pixel(x, y) << " not " << want;
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
