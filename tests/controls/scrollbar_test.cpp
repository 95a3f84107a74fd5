#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "controls/cCustomScrollbar.h"
#include "controls_helpers.h"

namespace {

using controls_test::WindowFixture;
namespace hl = fw::headless;

// The level browser's bar: 12 x 400 points at (100, 0).
struct BarWindow : WindowFixture {
  BarWindow(int maximum, int pageStep, int multiple = 1) : WindowFixture(120, 400) {
    bar = Add(std::make_unique<cCustomScrollbar>("scr"), 100, 0, 12, 400);
    bar->SetPageStep(pageStep);
    bar->SetMaximum(maximum);
    bar->ValueChanged = [this] { ++changes; };
    Show(multiple);
  }
  cCustomScrollbar* bar;
  int changes = 0;
};

TEST(ScrollBar, ValueIsClampedAndChangesOnlyOnADifference) {
  BarWindow w(100, 120);
  struct Case {
    int set, value, changes;
  };
  const Case cases[] = {{50, 50, 1}, {50, 50, 1}, {-5, 0, 2}, {110, 100, 3}, {100, 100, 3}};
  for (const Case& c : cases) {
    w.bar->SetValue(c.set);
    EXPECT_EQ(w.bar->Value(), c.value) << c.set;
    EXPECT_EQ(w.changes, c.changes) << c.set;
  }
  // A lower Maximum leaves the value above it until it is set again.
  w.bar->SetMaximum(40);
  EXPECT_EQ(w.bar->Value(), 100);
  w.bar->SetValue(w.bar->Value());
  EXPECT_EQ(w.bar->Value(), 40);
}

TEST(ScrollBar, WheelNotchIsThePageInPointsToThePowerTwoThirds) {
  struct Case {
    int pageStep, multiple;
    double notch;
  };
  const Case cases[] = {
      {400, 1, 54.288},  // the page of a list 400 points high
      {800, 2, 108.577}, // the same page at multiple 2: the same distance in points
      {415, 1, 55.637},
      {1, 1, 1.0},       // a notch never moves less than one pixel
      {0, 1, 1.0},       // no page yet
      {-5, 1, 1.0},
      {400, 0, 54.288},  // before the first paint: multiple 1
  };
  for (const Case& c : cases)
    EXPECT_NEAR(cCustomScrollbar::WheelNotch(c.pageStep, c.multiple), c.notch, 0.001) << c.pageStep << " @" << c.multiple;
}

TEST(ScrollBar, WheelMovesByAcceleratedNotches) {
  struct Case {
    int delta, pageStep, multiple, moved;
  };
  // A notch of a 400-point page is 54.29 points; 2 moves four notches, 3 nine.
  const Case cases[] = {{1, 400, 1, 54},   {2, 400, 1, 217},  {3, 400, 1, 489},  {-3, 400, 1, -489},
                        {-1, 400, 1, -54}, {1, 800, 2, 109},  {3, 800, 2, 977},  {0, 400, 1, 0}};
  for (const Case& c : cases) {
    BarWindow w(100000, c.pageStep, c.multiple);
    w.bar->SetValue(50000);
    EXPECT_TRUE(hl::SendWheel(*w.win, 105, 200, 0, c.delta));
    EXPECT_EQ(w.bar->Value() - 50000, c.moved) << c.delta << " page " << c.pageStep << " @" << c.multiple;
  }
  BarWindow w(100000, 400);
  w.bar->SetValue(30);
  hl::SendWheel(*w.win, 105, 200, 0, -1);
  EXPECT_EQ(w.bar->Value(), 0) << "the wheel is clamped like any set";
  w.bar->SetValue(99990);
  hl::SendWheel(*w.win, 105, 200, 0, 3);
  EXPECT_EQ(w.bar->Value(), 100000);
  EXPECT_EQ(cCustomScrollbar::WheelMove(INT32_MAX, 54.3), INT32_MAX) << "saturates, never wraps";
  EXPECT_EQ(cCustomScrollbar::WheelMove(INT32_MIN, 54.3), INT32_MIN);
}

TEST(ScrollBar, ThumbLengthFromMaximumAndPageStep) {
  struct Case {
    int maximum, pageStep, length;
  };
  // Track 12 x 400 device pixels.
  const Case cases[] = {
      {399, 400, 12},   // just below the page: the shortest thumb, as long as the bar is wide
      {400, 400, 200},  // at the page: half the track
      {0, 400, 400},    // everything visible: the whole track
      {4000, 400, 20},
      {100, 0, 12},     // no page size: still as long as wide
      {0, 0, 12},
      {100, -5, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cCustomScrollbar::ThumbLength(12, 400, c.maximum, c.pageStep), c.length)
        << c.maximum << " / " << c.pageStep;
  }
  BarWindow w(400, 400, 2);
  EXPECT_EQ(w.bar->ThumbPicture()->Height(), 400) << "built at device resolution";
  EXPECT_EQ(w.bar->ThumbPicture()->Width(), 24);
}

TEST(ScrollBar, DraggingTheThumbKeepsItsGrip) {
  // Maximum 1000, page 400: a thumb 80 points long travelling 40 .. 360.
  BarWindow w(1000, 400);
  ASSERT_EQ(w.bar->ThumbTop(), 0);
  hl::SendMouseDown(*w.win, 105, 30);  // 30 points into the thumb
  EXPECT_EQ(w.bar->Value(), 0) << "a press on the thumb changes nothing";
  for (int y : {60, 130, 250, 300}) {
    hl::SendMouseMove(*w.win, 105, y);
    w.Flush();
    EXPECT_LE(std::abs(y - w.bar->ThumbTop() - 30), 1) << y;
  }
  hl::SendMouseMove(*w.win, 105, 2000);
  EXPECT_EQ(w.bar->Value(), 1000);
  hl::SendMouseUp(*w.win, 105, 2000);
}

TEST(ScrollBar, PressOnTheTrackCentresTheThumbOnThePointer) {
  BarWindow w(1000, 400);
  hl::SendMouseDown(*w.win, 105, 300);
  hl::SendMouseUp(*w.win, 105, 300);
  w.Flush();
  EXPECT_LE(std::abs(w.bar->ThumbTop() + 40 - 300), 1);
  EXPECT_EQ(w.changes, 1);
  // The thumb's top row counts as the track.
  const int top = w.bar->ThumbTop();
  hl::SendClick(*w.win, 105, top);
  w.Flush();
  EXPECT_LE(std::abs(w.bar->ThumbTop() + 40 - top), 1);
}

TEST(ScrollBar, NothingToScrollGivesZeroWithoutAFault) {
  BarWindow w(0, 120);
  EXPECT_EQ(w.bar->ThumbPicture()->Height(), 400);
  EXPECT_EQ(w.bar->ThumbTop(), 0);
  hl::SendDrag(*w.win, 105, 200, 105, 350);
  hl::SendWheel(*w.win, 105, 200, 0, 3);
  EXPECT_EQ(w.bar->Value(), 0);
  EXPECT_EQ(w.changes, 0);

  // Before the first paint there is no travel yet: presses give 0.
  hl::Install();
  cCustomScrollbar bar;
  bar.SetBounds(0, 0, 12, 400);
  bar.SetPageStep(120);
  bar.SetMaximum(100);
  EXPECT_TRUE(bar.Event_MouseDown(5, 200));
  bar.Event_MouseDrag(5, 300);
  EXPECT_EQ(bar.Value(), 0);
  EXPECT_EQ(cCustomScrollbar::ValueAt(200, 0, 0, 100), 0);
  EXPECT_EQ(cCustomScrollbar::ValueAt(200, 10, 300, 0), 0);
  EXPECT_EQ(cCustomScrollbar::ValueAt(200, 10, 300, -4), 0);
}

}  // namespace
