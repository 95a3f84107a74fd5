/*
 * Tests the free helpers in GlobalMethods: turning tick counts into clock text, the distance
 * between two points, the two points of an arrowhead, and drawing an arrow line on a picture's
 * Graphics. Each test stands alone and is driven by a table of cases, with the input streamed into
 * any failure message.
 */
#include <gtest/gtest.h>

#include <limits>

#include "effects/GlobalMethods.h"
#include "framework/Picture.h"

using namespace GlobalMethods;

TEST(TicksToTime, FormatsMinutesSecondsHoursAndDays) {
  // The table shows 60 ticks to a second: 60 gives "0:01" and 3600 gives "1:00". Hours appear from
  // 216000 ticks, and days from 5184000 ticks (216000 × 24). Negative ticks and part-seconds both
  // give "0:00".
  struct Case { double ticks; const char* text; } cases[] = {
      {0, "0:00"},          {-5, "0:00"},          {59, "0:00"},          {60, "0:01"},
      {61, "0:01"},         {3599, "0:59"},        {3600, "1:00"},        {215999, "59:59"},
      {216000, "1:0:00"},   {234420, "1:5:07"},    {5183999, "23:59:59"}, {5184000, "1, 0:00"},
      {5400000, "1, 1:0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(TicksToTime(c.ticks), c.text) << c.ticks;
}

TEST(TicksToTime, HugeAndNaNTimesGiveADefinedText) {
  EXPECT_EQ(TicksToTime(std::numeric_limits<double>::quiet_NaN()), "0:00");
  std::string huge = TicksToTime(1e300);
  EXPECT_EQ(huge, TicksToTime(2147483647.0));
  // 2147483647 / 60 is 35791394 seconds, which is 414 days, 6 hours, 3 minutes and 14 seconds. Any
  // larger value, such as 1e300, gives this same text.
  EXPECT_EQ(huge, "414, 6:3:14");
}

TEST(Distance, IsEuclideanAndSymmetric) {
  EXPECT_DOUBLE_EQ(Distance(0, 0, 3, 4), 5);
  EXPECT_DOUBLE_EQ(Distance(3, 4, 0, 0), 5);
  EXPECT_DOUBLE_EQ(Distance(7, -2, 7, -2), 0);
}

TEST(ArrowLine, HeadOpensBackAlongTheLineInEveryDirection) {
  // Each expected arm point is checked to within one pixel. The arms lie about 9 pixels back from
  // the tip and 5 pixels to each side.
  struct Case { int x1, y1, x2, y2, px, py, qx, qy; } cases[] = {
      // Rightward: head at (100, 0) pointing back to the left.
      {0, 0, 100, 0, 91, -5, 91, 5},
      // Leftward: the head opens to the right of (0, 0).
      {100, 0, 0, 0, 8, 5, 8, -5},
      // Downward: the head at (50, 100) opens upwards.
      {50, 0, 50, 100, 55, 91, 45, 91},
  };
  for (const auto& c : cases) {
    ArrowHead h = ArrowHeadPoints(c.x1, c.y1, c.x2, c.y2);
    EXPECT_NEAR(h.px, c.px, 1) << c.x2;
    EXPECT_NEAR(h.py, c.py, 1) << c.x2;
    EXPECT_NEAR(h.qx, c.qx, 1) << c.x2;
    EXPECT_NEAR(h.qy, c.qy, 1) << c.x2;
  }
}

TEST(ArrowLine, RestoresAntiAliasAndDrawsNothingForOnePoint) {
  auto p = fw::Picture::Create(20, 20);
  fw::Graphics& g = p->GetGraphics();
  g.ForeColor = 0;
  // A start equal to the end is drawn with AntiAlias off and then on. The setting must come back
  // unchanged, and the loop below checks that every pixel of the new picture stays white.
  for (bool before : {false, true}) {
    g.AntiAlias = before;
    DrawArrowLine(g, 5, 5, 5, 5);
    EXPECT_EQ(g.AntiAlias, before);
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(p->Surface().Pixel(x, y), 0xFFFFFFu);
  g.AntiAlias = false;
  DrawArrowLine(g, 2, 10, 18, 10);
  EXPECT_FALSE(g.AntiAlias);
  EXPECT_NE(p->Surface().Pixel(10, 10), 0xFFFFFFu);
}
