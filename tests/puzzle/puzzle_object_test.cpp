/*
 * Unit tests for PuzzleObject's state rules. Each test runs with a temporary cache-only home and a
 * scoped process state. They check the ranges new puzzles draw their values from, and which
 * setters raise which of the three render flags and empty the memory cache. They also cover the
 * wrap rules of hue and slide values, the running game-time block and its saturation, seeded input
 * draws, cache clearing and memoised number text. Flags are read and cleared through
 * PuzzleObjectTestAccess, and cases that need a known start use Settle.
 */
#include "puzzle/PuzzleObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "PuzzleObjectTestAccess.h"
#include "support/ProcessState.h"
#include "support/TempHome.h"
#include "framework/Clock.h"


using Access = PuzzleObjectTestAccess;
using Flags = Access::Flags;

namespace {

// Both members live for one test, so cache files and process state from one test do not carry over
// to the next.
class PuzzleObjectTest : public ::testing::Test {
 protected:
  test_support::TempHome home_{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state_;
};

// A puzzle with known values, no pending render and one memory cache entry.
void Settle(PuzzleObject& p) {
  // These values match the "same" cases in SettersMarkOnlyWhatChanged, so setting them again must
  // mark nothing; the key and single picture fill the memory cache so a test can see it emptied.
  p.SetGradientStyle1(3);
  p.SetGradientStyle2(20);
  p.SetWireFrame(false);
  p.SetHueShift(1);
  p.SetSlideHorizontal(10);
  p.SetSlideVertical(20);
  p.ContrastMode = 1;
  p.sCacheKey = {"1 3 1 800"};
  p.pCache = {fw::Picture::Create(4, 4)};
  p.LastRenderTime = 5000;
  // Cleared last, because the setter calls above raise flags of their own.
  Access::ClearRenderFlags(p);
}

}  // namespace

TEST_F(PuzzleObjectTest, NewPuzzlesStayInTheirRangesAndCoverThem) {
  std::set<int32_t> styles1, styles2, contrasts, hues, slides;
  std::set<bool> wires;
  // The 400 draws give every value of each small range a chance to show up; the checks after the
  // loop compare the whole set of values seen.
  for (int i = 0; i < 400; ++i) {
    PuzzleObject p;
    ASSERT_EQ(p.Width(), 800);
    ASSERT_EQ(p.Height(), 800);
    ASSERT_EQ(p.MaximumResolution, 800);
    ASSERT_EQ(p.GameTime, 0);
    ASSERT_EQ(p.HintCount, 0);
    ASSERT_EQ(p.GameTimeBlockStart, 0);
    ASSERT_FALSE(p.DynamicResolution || p.UseCaching || p.UseGlobalCache || p.NoHighRes());
    // A new puzzle has all three render flags raised, so its first Image call draws everything.
    ASSERT_EQ(Access::RenderFlags(p), (Flags{true, true, true}));
    ASSERT_GT(p.CreationDate, 0);
    styles1.insert(p.GradientStyle1());
    styles2.insert(p.GradientStyle2());
    contrasts.insert(p.ContrastMode);
    hues.insert(p.HueShift());
    slides.insert(p.SlideHorizontal());
    slides.insert(p.SlideVertical());
    wires.insert(p.WireFrame());
  }
  EXPECT_EQ(styles1, (std::set<int32_t>{2, 3, 4, 5}));
  // Style 2 draws from 2 to 5 and also from the multiples of ten 20 to 50.
  EXPECT_EQ(styles2, (std::set<int32_t>{2, 3, 4, 5, 20, 30, 40, 50}));
  EXPECT_EQ(contrasts, (std::set<int32_t>{0, 1, 2}));
  EXPECT_EQ(hues, (std::set<int32_t>{0, 1, 2}));
  EXPECT_EQ(wires, (std::set<bool>{false, true}));
  // Slides span 0 to 100 inclusive, with more than 90 distinct values seen across both axes.
  EXPECT_EQ(*slides.begin(), 0);
  EXPECT_EQ(*slides.rbegin(), 100);
  EXPECT_GT(slides.size(), 90u);
}

TEST_F(PuzzleObjectTest, SettersMarkOnlyWhatChanged) {
  struct Case {
    const char* name;
    std::function<void(PuzzleObject&)> change;
    // Expected render flags after the change: style 1 raises the first, style 2 the second, a
    // slide the third, while size, hue and wire frame raise the first two; ContrastMode is a plain
    // field and turning low resolution on raises none.
    Flags flags;
    // True when the change must empty both sCacheKey and pCache: style changes, wire frame and
    // NewGame do, while size, slide and hue changes leave the cache in place.
    bool cacheEmptied;
  } cases[] = {
      {"same style 1", [](PuzzleObject& p) { p.SetGradientStyle1(3); }, {false, false, false}, false},
      {"new style 1", [](PuzzleObject& p) { p.SetGradientStyle1(4); }, {true, false, false}, true},
      {"same style 2", [](PuzzleObject& p) { p.SetGradientStyle2(20); }, {false, false, false}, false},
      {"new style 2", [](PuzzleObject& p) { p.SetGradientStyle2(50); }, {false, true, false}, true},
      {"same width", [](PuzzleObject& p) { p.SetWidth(800); }, {false, false, false}, false},
      {"new width", [](PuzzleObject& p) { p.SetWidth(400); }, {true, true, false}, false},
      {"new height", [](PuzzleObject& p) { p.SetHeight(400); }, {true, true, false}, false},
      {"same slide", [](PuzzleObject& p) { p.SetSlideHorizontal(10); }, {false, false, false}, false},
      {"new slide x", [](PuzzleObject& p) { p.SetSlideHorizontal(11); }, {false, false, true}, false},
      {"new slide y", [](PuzzleObject& p) { p.SetSlideVertical(-5); }, {false, false, true}, false},
      {"same hue", [](PuzzleObject& p) { p.SetHueShift(1); }, {false, false, false}, false},
      {"new hue", [](PuzzleObject& p) { p.SetHueShift(2); }, {true, true, false}, false},
      {"wire frame", [](PuzzleObject& p) { p.SetWireFrame(true); }, {true, true, false}, true},
      {"contrast", [](PuzzleObject& p) { p.ContrastMode = 2; }, {false, false, false}, false},
      {"low res on", [](PuzzleObject& p) { p.SetNoHighRes(true); }, {false, false, false}, false},
      {"new game", [](PuzzleObject& p) { p.NewGame(); }, {true, true, true}, true},
  };
  // Each case builds and settles a fresh puzzle, so only its own change shows in the flags and
  // cache.
  for (const auto& c : cases) {
    PuzzleObject p;
    Settle(p);
    c.change(p);
    EXPECT_EQ(Access::RenderFlags(p), c.flags) << c.name;
    EXPECT_EQ(p.sCacheKey.empty(), c.cacheEmptied) << c.name;
    EXPECT_EQ(p.pCache.empty(), c.cacheEmptied) << c.name;
  }
}

TEST_F(PuzzleObjectTest, TurningLowResolutionOffAsksForLayersOnlyWhenThePictureIsTooSmall) {
  // With no result picture (width 0) both layer flags rise; a 700-wide result is enough for the
  // default maximum of 800, while 699 is one pixel short and asks for the layers again. The third
  // flag stays down in every case.
  struct Case { int resultWidth; bool marks; } cases[] = {{0, true}, {700, false}, {699, true}};
  for (const auto& c : cases) {
    PuzzleObject p;
    p.SetNoHighRes(true);
    // Turning low resolution on raises nothing, but the flags are cleared anyway so only the
    // switch back off is measured.
    Access::ClearRenderFlags(p);
    if (c.resultWidth > 0) Access::SetResult(p, fw::Picture::Create(c.resultWidth, c.resultWidth));
    p.SetNoHighRes(false);
    EXPECT_EQ(Access::RenderFlags(p), (Flags{c.marks, c.marks, false})) << c.resultWidth;
  }
  // Extreme resolutions must not overflow the comparison.
  PuzzleObject p;
  // With the smallest int32 as maximum and no result picture, both layer flags must still rise.
  p.MaximumResolution = std::numeric_limits<int32_t>::min();
  p.SetNoHighRes(true);
  Access::ClearRenderFlags(p);
  p.SetNoHighRes(false);
  EXPECT_EQ(Access::RenderFlags(p), (Flags{true, true, false}));
}

// RotateHue adds one and sends anything past 2 to 0, so 7 and the int32 maximum both give 0
// without overflow; negative hues just step up, -2 to -1 and -1 to 0.
TEST_F(PuzzleObjectTest, RotateHue) {
  struct Case { int32_t from, to; } cases[] = {
      {0, 1}, {1, 2}, {2, 0}, {7, 0}, {-1, 0}, {-2, -1}, {std::numeric_limits<int32_t>::max(), 0},
  };
  for (const auto& c : cases) {
    PuzzleObject p;
    p.SetHueShift(c.from);
    p.RotateHue();
    EXPECT_EQ(p.HueShift(), c.to) << c.from;
  }
}

// Fold takes the remainder by 100 and makes it non-negative: -130 leaves -30, plus 100 gives 70;
// 345 gives 45; the int32 maximum gives 47, and the minimum, whose remainder is -48, gives 52.
TEST(PuzzleSlides, FoldIntoZeroTo99) {
  struct Case { int32_t slide, shown; } cases[] = {
      {0, 0},     {-1, 99},   {-30, 70},  {-100, 0},  {-101, 99}, {100, 0},
      {101, 1},   {250, 50},  {345, 45},  {-130, 70}, {200, 0},   {99, 99},
      {std::numeric_limits<int32_t>::max(), 47},
      {std::numeric_limits<int32_t>::min(), 52},
  };
  for (const auto& c : cases) EXPECT_EQ(Access::Fold(c.slide), c.shown) << c.slide;
}

// The Displayed getters return the folded value, while the plain getter keeps the stored -130.
TEST_F(PuzzleObjectTest, DisplayedSlidesUseTheFold) {
  PuzzleObject p;
  p.SetSlideHorizontal(-130);
  p.SetSlideVertical(345);
  EXPECT_EQ(p.SlideHorizontalDisplayed(), 70);
  EXPECT_EQ(p.SlideVerticalDisplayed(), 45);
  EXPECT_EQ(p.SlideHorizontal(), -130);
}

// While a block runs, GameTimeTotal adds the ticks since GameTimeBlockStart to GameTime without
// storing them; GameTimeAddBlock folds them in and sets the start to 0, after which ticks no
// longer count.
TEST_F(PuzzleObjectTest, GameTimeCountsARunningBlock) {
  fw::ManualClock clock;
  // Moves the clock off zero so the block start taken below is non-zero; a start of 0 is the state
  // with no running block.
  clock.AdvanceTicks(1000);
  PuzzleObject p;
  EXPECT_EQ(p.GameTimeLength(), "0:00");
  p.GameTime = 600;
  EXPECT_EQ(p.GameTimeTotal(), 600);
  p.GameTimeBlockStart = fw::Ticks();
  clock.AdvanceTicks(120);
  EXPECT_EQ(p.GameTimeTotal(), 720);
  EXPECT_EQ(p.GameTime, 600);
  p.GameTimeAddBlock();
  EXPECT_EQ(p.GameTime, 720);
  EXPECT_EQ(p.GameTimeBlockStart, 0);
  clock.AdvanceTicks(500);
  p.GameTimeAddBlock();
  // With the start at 0, the 500 ticks after the fold add nothing.
  EXPECT_EQ(p.GameTime, 720);
  EXPECT_EQ(p.GameTimeTotal(), 720);

  p.GameTime = 3600;
  EXPECT_EQ(p.GameTimeLength(), "1:00");
  // A negative start is no block at all.
  p.GameTimeBlockStart = -5;
  EXPECT_EQ(p.GameTimeTotal(), 3600);
  p.GameTimeAddBlock();
  EXPECT_EQ(p.GameTimeBlockStart, 0);
}

// GameTime sits 10 below the int32 maximum and the block has run 99999 ticks, so the sum is
// clamped to the maximum both when read and when folded in.
TEST_F(PuzzleObjectTest, GameTimeSaturatesInsteadOfOverflowing) {
  fw::ManualClock clock;
  clock.AdvanceTicks(100000);
  PuzzleObject p;
  p.GameTime = std::numeric_limits<int32_t>::max() - 10;
  p.GameTimeBlockStart = 1;
  EXPECT_EQ(p.GameTimeTotal(), std::numeric_limits<int32_t>::max());
  p.GameTimeAddBlock();
  EXPECT_EQ(p.GameTime, std::numeric_limits<int32_t>::max());
}

TEST_F(PuzzleObjectTest, SeededInputsRepeat) {
  // Each draw uses a fresh puzzle and records the three values RandomizeInputs sets.
  auto draw = [](double seed) {
    PuzzleObject p;
    p.RandomizeInputs(seed);
    return std::vector<int32_t>{p.SlideHorizontal(), p.SlideVertical(), p.HueShift()};
  };
  std::set<std::vector<int32_t>> seeded, unseeded;
  for (int i = 0; i < 5; ++i) {
    seeded.insert(draw(8396640));
    unseeded.insert(draw(0));
  }
  // Five draws with the same non-zero seed agree, while seed 0 gives differing draws across the
  // five.
  EXPECT_EQ(seeded.size(), 1u);
  EXPECT_GT(unseeded.size(), 1u);
  // A different seed must give a different draw.
  EXPECT_NE(*seeded.begin(), draw(49.0 * 51 * 48 * 49));
  // Seeds beyond any integer range are still usable.
  EXPECT_EQ(draw(1e300), draw(1e300));
}

// ClearCache empties the memory cache and resets LastRenderTime, but keeps the result picture and
// the slide flag raised by SetSlideHorizontal.
TEST_F(PuzzleObjectTest, ClearCacheKeepsPicturesAndFlags) {
  PuzzleObject p;
  Settle(p);
  p.SetSlideHorizontal(50);
  auto picture = fw::Picture::Create(8, 8);
  Access::SetResult(p, picture);
  p.ClearCache();
  EXPECT_TRUE(p.sCacheKey.empty());
  EXPECT_TRUE(p.pCache.empty());
  EXPECT_EQ(p.LastRenderTime, 0);
  EXPECT_EQ(Access::RenderFlags(p), (Flags{false, false, true}));
  EXPECT_EQ(Access::Result(p), picture);
}

// Fstr stores each number's text once: two calls for 5 and one for -12 leave two entries.
TEST_F(PuzzleObjectTest, NumberTextIsMemoised) {
  PuzzleObject p;
  EXPECT_EQ(Access::Fstr(p, 5), "5");
  EXPECT_EQ(Access::Fstr(p, 5), "5");
  EXPECT_EQ(Access::Fstr(p, -12), "-12");
  EXPECT_EQ(Access::FstrEntries(p), 2u);
}
