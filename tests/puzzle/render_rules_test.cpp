/*
 * Checks the pure rules the renderer uses to turn settings into numbers. These are the per-channel
 * contrast and wire-frame maps, the blur and wire-frame amounts, and the resolution cap that grow
 * with width. The last part is the controller that picks the next render size from the two last
 * render times. Each rule is called with plain inputs and compared with fixed values, with no
 * picture drawn.
 */
#include "puzzle/RenderRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using RenderRules::ChooseResolution;
using RenderRules::ResolutionInput;

TEST(RenderRules, ContrastModesAreHardThresholds) {
  struct Case {
    int32_t mode, channel, expected;
  };
  // The cases sit around each mode's threshold. Mode 0 jumps 0, 55, 136, 217, 255 across channels
  // 134 to 138, steps of 81. Mode 1 does the same at 125 to 129. Mode 2 is reversed, falling from
  // 255 to 0 across 128 to 132.
  const Case cases[] = {
      {0, 0, 0},     {0, 134, 0},   {0, 135, 55},  {0, 136, 136}, {0, 137, 217},
      {0, 138, 255}, {0, 255, 255}, {1, 125, 0},   {1, 126, 46},  {1, 127, 127},
      {1, 128, 208}, {1, 129, 255}, {2, 0, 255},   {2, 128, 255}, {2, 129, 206},
      {2, 130, 125}, {2, 131, 44},  {2, 132, 0},   {2, 255, 0},
  };
  for (const Case& c : cases) {
    auto map = RenderRules::ContrastModeMap(c.mode);
    ASSERT_TRUE(map.has_value()) << "mode " << c.mode;
    ASSERT_EQ(map->size(), 256u);
    EXPECT_EQ((*map)[static_cast<size_t>(c.channel)], c.expected) << "mode " << c.mode << " channel " << c.channel;
  }
  // Only modes 3, -1 and 7 are checked to give no map.
  for (int32_t mode : {3, -1, 7}) EXPECT_FALSE(RenderRules::ContrastModeMap(mode).has_value()) << mode;
}

TEST(RenderRules, WireFrameEdgeMapHardensAboveTheMiddle) {
  const std::vector<int32_t> map = RenderRules::WireFrameEdgeMap();
  ASSERT_EQ(map.size(), 256u);
  // Zero up to 127, then a steep rise from 128 that reaches 255 at 149.
  const std::pair<int, int> cases[] = {{0, 0}, {127, 0}, {128, 6}, {129, 18}, {148, 246}, {149, 255}, {255, 255}};
  for (auto [channel, expected] : cases) EXPECT_EQ(map[static_cast<size_t>(channel)], expected) << channel;
}

TEST(RenderRules, SizeDependentAmounts) {
  // The blur stays 1 up to width 699, becomes 2 at 700 and grows to 6 at 1600.
  const std::pair<int32_t, int32_t> blur[] = {{0, 1},    {100, 1},  {400, 1},  {600, 1}, {699, 1},
                                              {700, 2},  {800, 2},  {900, 3},  {1000, 3}, {1600, 6}};
  for (auto [width, amount] : blur) EXPECT_EQ(RenderRules::BlurAmount(width), amount) << width;
  const std::pair<int32_t, int32_t> wire[] = {{1000, 3}, {401, 3}, {400, 2}, {399, 1}, {300, 1}};
  for (auto [width, d] : wire) EXPECT_EQ(RenderRules::WireFrameDistance(width), d) << width;
  // The cap is 900 below width 800 and 1000 at 800 and 850. The largest int32 is returned
  // unchanged.
  EXPECT_EQ(RenderRules::ResolutionCap(800), 1000);
  EXPECT_EQ(RenderRules::ResolutionCap(850), 1000);
  EXPECT_EQ(RenderRules::ResolutionCap(799), 900);
  EXPECT_EQ(RenderRules::ResolutionCap(std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
}

// Runs only when the flag is set and both render times are non-zero.
TEST(RenderRules, ControllerRunsOnlyWithTwoMeasuredRenders) {
  EXPECT_TRUE(RenderRules::ControllerRuns(true, 5000, 6000));
  EXPECT_FALSE(RenderRules::ControllerRuns(true, 5000, 0));
  EXPECT_FALSE(RenderRules::ControllerRuns(true, 0, 6000));
  EXPECT_FALSE(RenderRules::ControllerRuns(false, 5000, 6000));
}

TEST(RenderRules, DynamicResolutionSteps) {
  struct Case {
    const char* name;
    ResolutionInput in;
    int32_t size, lastLowRes, lastChange;
  };
  // Ticks now 1000 unless said otherwise; a change records it.
  auto lowRes = [](int32_t width, int32_t lastLowRes, double t1, double t2, int32_t sinceChange) {
    ResolutionInput in;
    in.width = width;
    in.maximumResolution = 800;
    in.noHighRes = true;
    in.lastLowRes = lastLowRes;
    in.ticksNow = 1000;
    in.lastResolutionChange = 1000 - sinceChange;
    in.lastRenderTime = t1;
    in.lastLastRenderTime = t2;
    return in;
  };
  // Every change moves the size by 100 and records tick 1000. A hold keeps 1000 - sinceChange, so
  // 970 or 971. From a last low size of 500, slow renders give 400. A last low size of 300 is
  // lifted to 400.
  const Case cases[] = {
      {"slow renders shrink", lowRes(600, 0, 45000, 40000, 30), 500, 500, 1000},
      {"fast renders grow", lowRes(600, 0, 7000, 7999, 30), 700, 700, 1000},
      {"one render at 8 ms holds", lowRes(600, 0, 7000, 8000, 30), 600, 600, 970},
      {"too soon after a step", lowRes(600, 0, 45000, 40000, 29), 600, 600, 971},
      {"average exactly 40 ms holds", lowRes(600, 0, 40000, 40001, 30), 600, 600, 970},
      {"growth stops at the cap", lowRes(1000, 0, 1000, 1000, 30), 1000, 1000, 1000},
      {"the last low size wins over the width", lowRes(900, 500, 45000, 45000, 30), 400, 400, 1000},
      {"a low size below 400 starts at 400", lowRes(600, 300, 45000, 45000, 30), 400, 400, 970},
  };
  for (const Case& c : cases) {
    const auto d = ChooseResolution(c.in);
    EXPECT_EQ(d.size, c.size) << c.name;
    EXPECT_EQ(d.lastLowRes, c.lastLowRes) << c.name;
    EXPECT_EQ(d.lastResolutionChange, c.lastChange) << c.name;
  }

  // Without the low-resolution fields, the size is ResolutionCap(850) = 1000. lastLowRes and
  // lastResolutionChange come back unchanged.
  ResolutionInput full;
  full.width = 600;
  full.maximumResolution = 850;
  full.lastLowRes = 500;
  full.lastResolutionChange = 7;
  full.lastRenderTime = full.lastLastRenderTime = 90000;
  const auto d = ChooseResolution(full);
  EXPECT_EQ(d.size, 1000);
  EXPECT_EQ(d.lastLowRes, 500);
  EXPECT_EQ(d.lastResolutionChange, 7);
}

}  // namespace
