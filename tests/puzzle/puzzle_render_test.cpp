/*
 * Rendering tests for PuzzleObject::Image, with a temporary cache folder. Teardown flushes pending
 * cache file writes and clears AchievementManager's cache. MakePuzzle applies every design value
 * through the setters, so a fresh puzzle starts with its flags raised. The helpers compare pixel
 * colours with alpha masked off and look up memory cache keys. Tests cover when Image redraws, the
 * slide shift and the composite formula, and cache keys per hue and style. They also cover
 * timing-driven dynamic resolution, file caching, damaged values, oversized pictures and effect
 * helpers reached through PuzzleRenderTestAccess.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "PuzzleRenderTestAccess.h"
#include "support/ProcessState.h"
#include "support/TempHome.h"
#include "framework/Clock.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/PuzzleObject.h"
#include "puzzle/RenderPasses.h"
#include "puzzle/RenderRules.h"

using Access = PuzzleRenderTestAccess;

namespace {

// The values MakePuzzle applies, in the order of its setter calls.
struct Design {
  int32_t style1, style2, contrast;
  bool wire;
  int32_t hue, slideH, slideV;
};

// Width, height and MaximumResolution all get one size so the render happens at that size; caching
// is on unless the caller turns it off.
std::unique_ptr<PuzzleObject> MakePuzzle(int size, const Design& d, bool caching = true) {
  auto p = std::make_unique<PuzzleObject>();
  p->SetWidth(size);
  p->SetHeight(size);
  p->MaximumResolution = size;
  p->SetGradientStyle1(d.style1);
  p->SetGradientStyle2(d.style2);
  p->ContrastMode = d.contrast;
  p->SetWireFrame(d.wire);
  p->SetHueShift(d.hue);
  p->SetSlideHorizontal(d.slideH);
  p->SetSlideVertical(d.slideV);
  p->UseCaching = caching;
  return p;
}

// Keeps only the low 24 colour bits, so pixels compare without alpha.
uint32_t At(const fw::PicturePtr& p, int x, int y) { return p->ConstRow(y)[x] & 0x00FFFFFFu; }

// False on any size mismatch; otherwise every pixel's colour must match.
bool SamePixels(const fw::PicturePtr& a, const fw::PicturePtr& b) {
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if (At(a, x, y) != At(b, x, y)) return false;
  return true;
}

bool HasKey(const PuzzleObject& p, const std::string& key) {
  return std::find(p.sCacheKey.begin(), p.sCacheKey.end(), key) != p.sCacheKey.end();
}

class PuzzleRenderTest : public ::testing::Test {
 protected:
  // Flush runs first so files queued during the test are written while the temporary home still
  // exists, since TearDown runs before the members are destroyed.
  void TearDown() override {
    CacheFileWriter::Flush();
    AchievementManager::Cache_Clear();
  }
  std::filesystem::path File(const std::string& name) const { return home_.CacheFolder() / name; }

  test_support::TempHome home_{test_support::HomeScope::CacheOnly};

  test_support::ProcessStateScope state_;
};

// Microseconds that move by a set amount at every reading, so a render
// "takes" exactly that long; the ticks follow the same clock.
class SteppingClock {
 public:
  // The installed source advances now_ by step_ on every reading: with step 0, time stands still,
  // and with RenderTakes(n), two readings around a render differ by n.
  SteppingClock() {
    fw::SetClockSource([this] {
      now_ += step_;
      return now_;
    });
  }
  // Clears the source installed by the constructor.
  ~SteppingClock() { fw::SetClockSource(nullptr); }
  void RenderTakes(int64_t micros) { step_ = micros; }
  // At 1000000/60 micros per tick, 30 ticks advance 500000 micros; the extra microsecond moves the
  // time just past that mark.
  void SkipTicks(int64_t ticks) { now_ += ticks * 1000000 / 60 + 1; }

 private:
  int64_t now_ = 100000000;
  int64_t step_ = 0;
};

}  // namespace

// The first Image call draws once; an unchanged design, a plain ContrastMode write and ClearCache
// all return the same picture with no further render.
TEST_F(PuzzleRenderTest, ImageRendersOnlyWhenAFlagIsSet) {
  auto p = MakePuzzle(60, {3, 4, 0, false, 1, 10, 20});
  const fw::PicturePtr first = p->Image();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Width(), 60);
  EXPECT_EQ(Access::Renders(*p), 1);

  const uint32_t pixel = At(first, 30, 30);
  EXPECT_EQ(p->Image(), first);  // nothing changed
  p->ContrastMode = 2;           // a plain field marks nothing
  EXPECT_EQ(p->Image(), first);
  EXPECT_EQ(At(first, 30, 30), pixel);
  p->ClearCache();
  EXPECT_EQ(p->Image(), first);
  EXPECT_EQ(Access::Renders(*p), 1);

  // A slide change at the same size redraws into the existing picture, so the pointer stays the
  // same while the render count rises to 2.
  p->SetSlideHorizontal(11);  // same size: the same picture, drawn again
  EXPECT_EQ(p->Image(), first);
  EXPECT_EQ(Access::Renders(*p), 2);
  // A new size makes a new picture and a third render.
  p->SetWidth(50);
  p->SetHeight(50);
  const fw::PicturePtr smaller = p->Image();
  EXPECT_EQ(Access::Renders(*p), 3);
  EXPECT_NE(smaller, first);
  EXPECT_EQ(smaller->Width(), 50);
}

TEST_F(PuzzleRenderTest, SlideShiftsTheLayerWithWrapAround) {
  PuzzleObject p;
  // Every pixel names its own column and row.
  fw::PicturePtr layer = fw::Picture::Create(400, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) layer->Row(y)[x] = 0xFF000000u | (uint32_t(x) << 12) | uint32_t(y);
  struct Case {
    int32_t slideH, slideV, dx, dy;
  };
  // The shift is the folded slide as a percent of 400: 25 gives 100, -10 folds to 90 giving 360,
  // 100 folds to 0, 250 folds to 50 giving 200, and -30 folds to 70 giving 280.
  const Case cases[] = {
      {25, 0, 100, 0},    // layer 1 at slide 25
      {75, 0, 300, 0},    // layer 2 at 100 - 25
      {-10, 0, 360, 0},   // -10 folds to 90
      {0, 25, 0, 100},    {100, 100, 0, 0}, {250, -30, 200, 280},
  };
  for (const Case& c : cases) {
    fw::PicturePtr target = fw::Picture::Create(400, 400);
    Access::Slide(p, target, layer, c.slideH, c.slideV);
    for (auto [x, y] : {std::pair{0, 0}, {99, 5}, {100, 100}, {399, 399}, {250, 17}}) {
      const uint32_t v = At(target, x, y);
      // A pixel at x must come from column x - dx, wrapped into 0..399; rows follow the same rule.
      ASSERT_EQ(int(v >> 12), (x - c.dx + 400) % 400) << c.slideH << "," << c.slideV << " at " << x;
      ASSERT_EQ(int(v & 0xFFF), (y - c.dy + 400) % 400) << c.slideH << "," << c.slideV << " at " << y;
    }
  }
}

// Every pixel is the half blend of layer 2 (slid the opposite way) over
// layer 1, through the contrast mode's map (mode 3 has none and leaves the
// blend as it is), under the gloss drawn through its mask.
TEST_F(PuzzleRenderTest, CompositeIsTheHalfBlendPosterisedUnderTheGloss) {
  const int W = 100;
  for (int32_t mode : {0, 1, 2, 3}) {
    auto p = MakePuzzle(W, {3, 4, mode, false, 0, 25, -10});
    const fw::PicturePtr result = p->Image();
    const fw::PicturePtr l1 = Access::Layer1(*p), l2 = Access::Layer2(*p), gloss = Access::Overlay(*p);
    ASSERT_TRUE(l1 && l2 && gloss && gloss->HasMask());
    const auto map = RenderRules::ContrastModeMap(mode);
    // With W at 100, the shift in pixels equals the folded slide: layer 1 uses 25 and -10 folded
    // to 90, and layer 2 uses 100 minus those, 75 and 10.
    const int dx1 = 25, dy1 = 90, dx2 = 75, dy2 = 10;  // 100 - 25 and 100 - (-10), folded
    int unmapped = 0;
    for (int y = 0; y < W; ++y)
      for (int x = 0; x < W; ++x) {
        // Over at 128 puts the slid layer 2 half over the slid layer 1.
        uint32_t blend = RenderPasses::Over(l2->ConstRow((y - dy2 + W) % W)[(x - dx2 + W) % W],
                                            l1->ConstRow((y - dy1 + W) % W)[(x - dx1 + W) % W], 128);
        uint32_t mapped = 0;
        // Each of the three 8-bit channels goes through the mode's table, or stays as it is when
        // the mode has none; mid shades are counted along the way.
        for (int s = 0; s < 24; s += 8) {
          const uint32_t c = (blend >> s) & 0xFF;
          mapped |= uint32_t(map ? (*map)[c] : c) << s;
          unmapped += c > 0 && c < 255;
        }
        // The gloss goes on top, weighted by its own mask alpha at that pixel.
        const uint32_t expected = RenderPasses::Over(gloss->ConstRow(y)[x], mapped, gloss->AlphaAt(x, y));
        ASSERT_EQ(At(result, x, y), expected & 0x00FFFFFFu) << "mode " << mode << " at " << x << "," << y;
      }
    // Guards against a blend of only pure 0 and 255 channels, which would pass whatever the map
    // did.
    EXPECT_GT(unmapped, W) << "the blend has shades for the map to remove";
  }
}

// Hue 3 gives the same pixels as hue 0, yet its layers are stored under keys carrying 3, and no
// hue 0 key appears.
TEST_F(PuzzleRenderTest, HueThreeDrawsHueZeroColoursUnderItsOwnKeys) {
  auto three = MakePuzzle(64, {2, 5, 1, true, 3, 40, 60});
  auto zero = MakePuzzle(64, {2, 5, 1, true, 0, 40, 60});
  ASSERT_TRUE(SamePixels(three->Image(), zero->Image()));
  EXPECT_TRUE(HasKey(*three, "1 2 3 64"));
  EXPECT_TRUE(HasKey(*three, "2 5 3 64"));
  EXPECT_FALSE(HasKey(*three, "1 2 0 64"));
}

// Layer 2 of style 20 is black and white, so its key "2 20 64" carries no hue and the layer is
// drawn once and reused for every hue.
TEST_F(PuzzleRenderTest, BlackAndWhiteLayerIsDrawnOnceForEveryHue) {
  auto p = MakePuzzle(64, {3, 20, 0, false, 0, 0, 0});
  p->Image();
  EXPECT_EQ(Access::PicturesDrawn(*p), 3);  // both layers and the gloss
  const fw::PicturePtr stripes = Access::Layer2(*p);
  for (int i = 0; i < 3; ++i) {
    p->RotateHue();
    p->Image();
  }
  // Hues 1 and 2 drew only their layer 1; hue 0 came back from memory.
  EXPECT_EQ(Access::PicturesDrawn(*p), 5);
  EXPECT_EQ(Access::Layer2(*p), stripes);
  // Exactly one memory entry exists, and after a flush its file exists under the same name plus
  // .dat.
  EXPECT_EQ(std::count(p->sCacheKey.begin(), p->sCacheKey.end(), "2 20 64"), 1);
  CacheFileWriter::Flush();
  EXPECT_TRUE(std::filesystem::exists(File("2 20 64.dat")));
}

TEST_F(PuzzleRenderTest, DynamicResolutionFollowsTheMeasuredRenderTime) {
  SteppingClock clock;
  auto p = MakePuzzle(500, {3, 2, 0, false, 0, 0, 0});
  p->MaximumResolution = 400;  // cap 600
  p->DynamicResolution = true;
  p->SetNoHighRes(true);
  p->Image();  // draws the layers: not timed
  EXPECT_EQ(p->LastRenderTime, 0);

  // Each frame waits 30 ticks, makes the render take the given micros, forces a redraw with a
  // one-step slide and returns the width Image chose.
  auto frame = [&](int64_t micros) {
    clock.SkipTicks(30);
    clock.RenderTakes(micros);
    p->SetSlideHorizontal(p->SlideHorizontal() + 1);
    p->Image();
    clock.RenderTakes(0);
    return p->Width();
  };
  // Two measurements before the first step; slow renders step down to 400
  // and no further.
  EXPECT_EQ(frame(45000), 500);
  EXPECT_EQ(p->LastRenderTime, 45000);
  EXPECT_EQ(frame(45000), 500);
  EXPECT_EQ(Access::LastLastRenderTime(*p), 45000);
  // Only after two slow measurements, LastRenderTime and the one before it, does the width drop by
  // 100, from 500 to 400; 400 is the floor here.
  EXPECT_EQ(frame(45000), 400);
  EXPECT_EQ(p->LastLowRes, 400);
  EXPECT_EQ(frame(45000), 400);
  // Fast renders step up, 100 at a time, to the cap, once the last two
  // measurements are both fast.
  EXPECT_EQ(frame(5000), 400);
  EXPECT_EQ(frame(5000), 400);
  // The first two fast frames replace the two slow measurements; only then does the width rise, by
  // 100 per frame, stopping at 600.
  EXPECT_EQ(frame(5000), 500);
  EXPECT_EQ(frame(5000), 600);
  EXPECT_EQ(frame(5000), 600);
  EXPECT_EQ(p->LastLowRes, 600);
  // Scaled from the layers at 500: stepping down drew nothing.
  EXPECT_TRUE(HasKey(*p, "1 3 0 400"));
  // Scaled layers stay in memory only and are written to no file.
  EXPECT_FALSE(std::filesystem::exists(File("1 3 0 400.dat")));

  // Out of low resolution: the cap of the shown size.
  p->SetNoHighRes(false);
  p->MaximumResolution = 520;
  // With low resolution off, the frame renders at 700, while LastLowRes keeps 600.
  EXPECT_EQ(frame(5000), 700);
  EXPECT_EQ(p->LastLowRes, 600);
}

// Without caching, neither the memory cache nor the render time is kept, but the layers and gloss
// are still written to files named with their keys.
TEST_F(PuzzleRenderTest, WithoutCachingNothingStaysInMemory) {
  auto p = MakePuzzle(48, {5, 30, 1, false, 2, 3, 4}, false);
  p->SetNoHighRes(true);
  ASSERT_TRUE(p->Image());
  EXPECT_TRUE(p->sCacheKey.empty());
  EXPECT_TRUE(p->pCache.empty());
  EXPECT_EQ(p->LastRenderTime, 0);
  CacheFileWriter::Flush();
  for (const char* name : {"1 5 2 48.dat", "2 30 48.dat", "gloss 48.dat"})
    EXPECT_TRUE(std::filesystem::exists(File(name))) << name;
}

// Slide changes only recomposite: four renders in all, no new pictures and the same keys.
TEST_F(PuzzleRenderTest, SlideChangeDrawsNothingNew) {
  auto p = MakePuzzle(64, {2, 3, 0, true, 1, 10, 10});
  p->Image();
  const int64_t drawn = Access::PicturesDrawn(*p);
  const auto keys = p->sCacheKey;
  for (int s = 11; s < 14; ++s) {
    p->SetSlideHorizontal(s);
    p->SetSlideVertical(-s);
    ASSERT_TRUE(p->Image());
  }
  EXPECT_EQ(Access::Renders(*p), 4);
  EXPECT_EQ(Access::PicturesDrawn(*p), drawn);
  EXPECT_EQ(p->sCacheKey, keys);
}

TEST_F(PuzzleRenderTest, DamagedValuesRenderWithoutCrashing) {
  struct Case {
    const char* name;
    int32_t style1, style2, hue;
    bool likeHueZero;             // unknown hues take the colours of hue 0
    const char* uncached;         // a style without a gradient is not cached
  };
  // Unknown hues render like hue 0; styles without a gradient (99, -1, and 25 for style 2) still
  // give 40 x 40 layers but get neither a memory key nor a file.
  const Case cases[] = {
      {"hue 7", 3, 4, 7, true, nullptr},
      {"hue -1", 5, 20, -1, true, nullptr},
      {"style 99", 99, 4, 0, false, "1 99 0 40"},
      {"style -1", -1, 4, 1, false, "1 -1 1 40"},
      {"second style 99", 3, 99, 0, false, "2 99 0 40"},
      {"second style -1", 3, -1, 2, false, "2 -1 2 40"},
      {"second style 25", 3, 25, 2, false, "2 25 2 40"},
  };
  for (const Case& c : cases) {
    auto p = MakePuzzle(40, {c.style1, c.style2, 0, true, c.hue, 5, 5});
    const fw::PicturePtr picture = p->Image();
    ASSERT_TRUE(picture) << c.name;
    EXPECT_EQ(picture->Width(), 40) << c.name;
    EXPECT_EQ(picture->Height(), 40) << c.name;
    EXPECT_EQ(Access::Layer1(*p)->Width(), 40) << c.name;
    EXPECT_EQ(Access::Layer2(*p)->Width(), 40) << c.name;
    if (c.likeHueZero) {
      auto zero = MakePuzzle(40, {c.style1, c.style2, 0, true, 0, 5, 5});
      EXPECT_TRUE(SamePixels(picture, zero->Image())) << c.name;
    }
    if (c.uncached) {
      EXPECT_FALSE(HasKey(*p, c.uncached)) << c.name;
      CacheFileWriter::Flush();
      EXPECT_FALSE(std::filesystem::exists(File(std::string(c.uncached) + ".dat"))) << c.name;
    }
  }
}

// Tiling styles draw half a layer and double it; an odd width must still give
// a layer of exactly that width, or its cache key never matches a request.
TEST_F(PuzzleRenderTest, OddWidthsGiveExactLayersThatTheCacheFinds) {
  // Style 4 tiles: at 61 the half is (61 + 1) / 2 = 31, tiled to 62 and cut back to 61.
  auto p = MakePuzzle(61, {4, 0, 0, false, 0, 33, 66});
  ASSERT_TRUE(p->Image());
  EXPECT_EQ(Access::Layer1(*p)->Width(), 61);
  EXPECT_EQ(Access::Layer1(*p)->Height(), 61);
  EXPECT_EQ(Access::Layer2(*p)->Width(), 61);
  EXPECT_TRUE(HasKey(*p, "1 4 0 61"));
  EXPECT_TRUE(HasKey(*p, "2 0 0 61"));

  CacheFileWriter::Flush();
  // After the flush, a second puzzle with the same design finds all three pictures in their files.
  auto again = MakePuzzle(61, {4, 0, 0, false, 0, 33, 66});
  ASSERT_TRUE(again->Image());
  EXPECT_EQ(Access::PicturesDrawn(*again), 0) << "all three from their files";
  EXPECT_TRUE(SamePixels(again->Image(), p->Image()));
}

// A 40000 square picture cannot be made, so Image returns null; a normal size afterwards renders
// again.
TEST_F(PuzzleRenderTest, APictureTooLargeToMakeGivesNoPicture) {
  auto p = MakePuzzle(40, {3, 4, 0, true, 0, 1, 1});
  ASSERT_TRUE(p->Image());
  p->SetWidth(40000);
  p->SetHeight(40000);
  EXPECT_EQ(p->Image(), nullptr);
  p->SetWidth(30);
  p->SetHeight(30);
  const fw::PicturePtr back = p->Image();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width(), 30);
}

TEST_F(PuzzleRenderTest, ChannelMapsAndColourLists) {
  std::vector<int32_t> scrambled(256, 77);
  // ResetMap ignores the content and size of its argument, giving the 256-entry identity even for
  // an empty one; InvertMap likewise builds 255 - i afresh.
  const auto identity = Access::ResetMap(scrambled);
  const auto inverted = Access::InvertMap(scrambled);  // rebuilt, not inverted in place
  ASSERT_EQ(identity.size(), 256u);
  ASSERT_EQ(inverted.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(identity[static_cast<size_t>(i)], i);
    EXPECT_EQ(inverted[static_cast<size_t>(i)], 255 - i);
  }
  EXPECT_EQ(Access::ResetMap({}).size(), 256u);

  using C = std::vector<fw::Color>;
  // Hues 1 and 2 rotate hue 0's red, green, blue list left by one and two places; hue 3 repeats
  // hue 0, and 4 and -1 give an empty list.
  const std::pair<int32_t, C> lists[] = {{0, {0xFF0000, 0x00FF00, 0x0000FF}}, {1, {0x00FF00, 0x0000FF, 0xFF0000}},
                                         {2, {0x0000FF, 0xFF0000, 0x00FF00}}, {3, {0xFF0000, 0x00FF00, 0x0000FF}},
                                         {4, {}},                             {-1, {}}};
  PuzzleObject p;
  for (const auto& [hue, colours] : lists) {
    p.SetHueShift(hue);
    EXPECT_EQ(Access::Colours(p), colours) << hue;
  }
}

TEST_F(PuzzleRenderTest, UncalledEffectsAreSafe) {
  PuzzleObject p;
  fw::PicturePtr picture = fw::Picture::Create(12, 12);
  // Unfocus gives null for a null picture and the same picture at amount 0.
  EXPECT_EQ(Access::Unfocus(p, nullptr, 3), nullptr);
  EXPECT_EQ(Access::Unfocus(p, picture, 0), picture);
  const fw::PicturePtr soft = Access::Unfocus(p, picture, 2);
  ASSERT_TRUE(soft);
  EXPECT_EQ(soft->Width(), 12);

  fw::PicturePtr a = fw::Picture::Create(4, 4), b = fw::Picture::Create(6, 6);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) a->Row(y)[x] = 0xFF102030u;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) b->Row(y)[x] = 0xFF0A5030u;
  // AddSubtract takes a from b channel by channel where they overlap, clamping at 0: green 0x50 -
  // 0x20 = 0x30, and blue 0x30 - 0x30 = 0.
  Access::AddSubtract(p, a, b);
  EXPECT_EQ(At(b, 1, 1), 0x003000u);  // red 0x0A - 0x10 stays 0
  EXPECT_EQ(At(b, 5, 5), 0x0A5030u);  // outside the first picture
  // A null first picture must return normally.
  Access::AddSubtract(p, nullptr, b);
}
