// The puzzle's own layers and gloss, each rebuilt here from the effect calls
// that make it (gradient, tile and mirror for the tiling styles, blur, and for
// layer 2 the inversion), so a change in any step shows in the picture.
#include <gtest/gtest.h>

#include "PuzzleRenderTestAccess.h"
#include "support/ProcessState.h"
#include "support/TempHome.h"
#include "effects/ImagePlayEffectsLibrary.h"
#include "framework/Clock.h"
#include "framework/Graphics.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/PuzzleObject.h"

using Access = PuzzleRenderTestAccess;
namespace fx = ImagePlayEffectsLibrary;

namespace {

constexpr fw::Color kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

std::unique_ptr<PuzzleObject> MakePuzzle(int size, int32_t style1, int32_t style2, int32_t hue) {
  auto p = std::make_unique<PuzzleObject>();
  p->SetWidth(size);
  p->SetHeight(size);
  p->MaximumResolution = size;
  p->SetGradientStyle1(style1);
  p->SetGradientStyle2(style2);
  p->SetHueShift(hue);
  p->SetSlideHorizontal(17);
  p->SetSlideVertical(41);
  p->ContrastMode = 1;
  p->UseCaching = true;
  return p;
}

// A layer as the renderer makes it: the gradient, at half size (rounded up)
// tiled 2 x 2 and mirrored for the tiling styles and cut to the size, then
// blurred with quality 2 and straight shifts.
fw::PicturePtr ExpectedLayer(int size, int32_t style, std::vector<fw::Color> colours, double blur) {
  const bool tiled = style == 0 || style == 1 || style == 4;
  const int part = tiled ? (size + 1) / 2 : size;
  fw::PicturePtr layer = fx::Gradient(part, part, style, colours, 50, 50);
  if (!layer) return nullptr;
  if (tiled) {
    layer = fx::Tile(layer, 2, 2);
    fx::Flip(layer, 2, 2);
    if (layer->Width() != size) {
      fw::PicturePtr cut = fw::Picture::Create(size, size);
      cut->GetGraphics().DrawPicture(layer.get(), 0, 0);
      layer = cut;
    }
  }
  return fx::Blur(layer, blur, 2, 1, false, false);
}

// The first pixel where two pictures differ, or "" when none does.
std::string FirstDifference(const fw::Picture& actual, const fw::Picture& expected) {
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
    return "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height()) + " instead of " +
           std::to_string(expected.Width()) + "x" + std::to_string(expected.Height());
  for (int y = 0; y < actual.Height(); ++y)
    for (int x = 0; x < actual.Width(); ++x)
      if ((actual.ConstRow(y)[x] & 0xFFFFFF) != (expected.ConstRow(y)[x] & 0xFFFFFF)) {
        char text[96];
        snprintf(text, sizeof text, "(%d, %d) is %06X instead of %06X", x, y, actual.ConstRow(y)[x] & 0xFFFFFF,
                 expected.ConstRow(y)[x] & 0xFFFFFF);
        return text;
      }
  return "";
}

class RenderLayersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CacheFileWriter::Flush();
    AchievementManager::Cache_Clear();
  }
  test_support::TempHome home_{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state_;
};

// Microseconds that move by a set amount at every reading.
class SteppingClock {
 public:
  explicit SteppingClock(int64_t step) : step_(step) {
    fw::SetClockSource([this] {
      now_ += step_;
      return now_;
    });
  }
  ~SteppingClock() { fw::SetClockSource(nullptr); }

 private:
  int64_t now_ = 100000000;
  int64_t step_;
};

}  // namespace

// Layer 1 in the hue's colours; layer 2 in the same colours with colour 0
// again at the end, or in white and black for styles 20 to 50 (drawn as the
// radial style), and inverted. The blur grows with the size: 1 below 700,
// 2 at 700 (where quality 2 takes the half-size path and differs from the
// other qualities).
TEST_F(RenderLayersTest, LayersAreTheBlurredGradientsOfTheirStyles) {
  struct Case {
    const char* name;
    int size;
    int32_t style1, style2, hue;
    std::vector<fw::Color> colours1, colours2;
    int32_t drawStyle2;
    double blur;
  };
  const std::vector<fw::Color> hue1 = {kGreen, kBlue, kRed};
  const std::vector<fw::Color> hue2 = {kBlue, kRed, kGreen};
  const std::vector<fw::Color> stripes2 = {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000};
  const std::vector<fw::Color> stripes4 = {0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0};
  const Case cases[] = {
      {"radial over rings, hue 1", 700, 4, 2, 1, hue1, {kGreen, kBlue, kRed, kGreen}, 2, 2},
      {"explosion over wipe, hue 2", 120, 3, 1, 2, hue2, {kBlue, kRed, kGreen, kBlue}, 1, 1},
      {"circle over stripes", 700, 5, 20, 0, {kRed, kGreen, kBlue}, stripes2, fx::kRadial, 2},
      {"wipe over four stripes, odd size", 61, 0, 40, 1, hue1, stripes4, fx::kRadial, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = MakePuzzle(c.size, c.style1, c.style2, c.hue);
    ASSERT_TRUE(p->Image());
    const fw::PicturePtr layer1 = Access::Layer1(*p), layer2 = Access::Layer2(*p);
    ASSERT_TRUE(layer1 && layer2);

    const fw::PicturePtr want1 = ExpectedLayer(c.size, c.style1, c.colours1, c.blur);
    ASSERT_TRUE(want1);
    EXPECT_EQ(FirstDifference(*layer1, *want1), "") << "layer 1";

    fw::PicturePtr want2 = ExpectedLayer(c.size, c.drawStyle2, c.colours2, c.blur);
    ASSERT_TRUE(want2);
    fx::Invert(want2);
    EXPECT_EQ(FirstDifference(*layer2, *want2), "") << "layer 2";
  }
}

// The gloss: the colour of a new picture through a mask that is the circle
// gradient from 0x7F7F7F at the middle of the top edge out to 0xFFFFFF.
TEST_F(RenderLayersTest, GlossIsTheTopCentredCircleFadeOverANewPicture) {
  for (int size : {90, 400}) {
    SCOPED_TRACE(size);
    auto p = MakePuzzle(size, 3, 2, 0);
    ASSERT_TRUE(p->Image());
    const fw::PicturePtr gloss = Access::Overlay(*p);
    ASSERT_TRUE(gloss && gloss->HasMask());
    std::vector<fw::Color> fade = {0x7F7F7F, 0xDFDFDF, 0xFFFFFF};
    const fw::PicturePtr want = fx::Gradient(size, size, fx::kCircle, fade, 50, 0);
    ASSERT_TRUE(want);
    EXPECT_EQ(FirstDifference(*gloss->Mask(false), *want), "") << "mask";
    const fw::PicturePtr blank = fw::Picture::Create(size, size);
    EXPECT_EQ(FirstDifference(*gloss, *blank), "") << "colour";
    // Half opaque at the top centre, fading to nearly clear at the bottom corners.
    EXPECT_EQ(gloss->Mask(false)->ConstRow(0)[size / 2] & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_GT(gloss->Mask(false)->ConstRow(size - 1)[0] & 0xFF, 0xF0u);
  }
}

// A render that draws a layer is not timed, however long it takes; the next
// one from cached layers is.
TEST_F(RenderLayersTest, OnlyRendersFromCachedLayersAreTimed) {
  SteppingClock clock(7000);
  auto p = MakePuzzle(64, 4, 0, 1);
  p->SetNoHighRes(true);
  ASSERT_TRUE(p->Image());
  EXPECT_EQ(p->LastRenderTime, 0);
  EXPECT_EQ(Access::LastLastRenderTime(*p), 0);

  p->SetSlideHorizontal(18);
  ASSERT_TRUE(p->Image());
  EXPECT_GT(p->LastRenderTime, 0);
  EXPECT_EQ(Access::LastLastRenderTime(*p), 0);

  p->SetHueShift(2);  // a new layer 1 to draw: the times stay as they were
  const double before = p->LastRenderTime;
  ASSERT_TRUE(p->Image());
  EXPECT_EQ(p->LastRenderTime, before);
}
