// The grid's arithmetic: columns, cells, scroll range and the level key's
// seed, as numbers.
#include <gtest/gtest.h>

#include <cstdint>

#include "controls/ImageGridLayout.h"
#include "grid_test_support.h"

namespace {

TEST(GridLayout, ColumnCount) {
  struct Case {
    int width, size, columns;
  } cases[] = {
      {556, 96, 4},  // the game's grid
      {200, 96, 1},  // 197 \ 99 - 1 = 0: still one column
      {498, 96, 4},  // 495 \ 99 - 1, exactly
      {497, 96, 3},  // one point less
      {0, 96, 1},    {-50, 96, 1},
      {556, -3, 1},  // no pitch: no division by zero
      {556, 0, 183},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, size " << c.size);
    EXPECT_EQ(ImageGridLayout::ColumnCount(c.width, c.size), c.columns);
  }
}

TEST(GridLayout, GameGridAtMultipleOneAndExactlyDoubleAtTwo) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    const int rowHeight = ImageGridLayout::RowHeight(96, 14, rm);
    EXPECT_EQ(rowHeight, 122 * rm);
    const ImageGridLayout l = ImageGridLayout::Compute(556, 96, rowHeight, rm, 556 * rm);
    EXPECT_EQ(l.columns, 4);
    EXPECT_EQ(l.size, 96 * rm);
    EXPECT_EQ(l.margin, 3 * rm);
    EXPECT_DOUBLE_EQ(l.gap, 42.25 * rm);
    EXPECT_EQ(l.itemWidth, 138 * rm);
    const double starts[] = {24, 162.25, 300.5, 438.75};
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(l.ColumnStart(k), starts[k] * rm) << "column " << k;
    EXPECT_DOUBLE_EQ(l.ColumnStart(4), starts[0] * rm) << "entry 4 starts the second row";
    // Cells: Int(2.875) = 2 at multiple 1; rows stacked from the content's top.
    EXPECT_EQ(l.Cell(0, 0), (fw::Rect{fw::Int(2.875 * rm), 0, 138 * rm, rowHeight}));
    EXPECT_EQ(l.Cell(6, 30), (fw::Rect{fw::Int((300.5 - 21.125) * rm), rowHeight - 30, 138 * rm, rowHeight}));
  }
}

TEST(GridLayout, ScrollMax) {
  struct Case {
    const char* what;
    int count, columns, rowHeight, visible, expected;
  } cases[] = {
      {"empty", 0, 4, 100, 200, 0},
      {"fits exactly", 8, 4, 100, 200, 0},
      {"one pixel more", 8, 4, 100, 199, 4},  // 1 + 3 pixels of air
      {"short last row counts whole", 9, 4, 100, 200, 103},
      {"shorter than the view", 3, 4, 100, 400, 0},
      {"no column count", 5, 0, 100, 200, 303},
      {"beyond the Int32 range stays at its limit", 10, 1, INT32_MAX, 100, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ImageGridLayout::ScrollMax(c.count, c.columns, c.rowHeight, c.visible), c.expected);
  }
}

TEST(GridLayout, KeyToHashUsesTheFirstCharacterOfEachWord) {
  EXPECT_EQ(ImageGridTestAccess::KeyToHash("1 30 0 F"), 49.0 * 51 * 48 * 70);
  EXPECT_EQ(ImageGridTestAccess::KeyToHash("1 30 0 F"), 8396640.0);
  EXPECT_EQ(ImageGridTestAccess::KeyToHash("1 30 0 F"), ImageGridTestAccess::KeyToHash("1 3 0 F"));
  EXPECT_NE(ImageGridTestAccess::KeyToHash("1 30 0 F"), ImageGridTestAccess::KeyToHash("1 30 0 T"));
  EXPECT_EQ(ImageGridTestAccess::KeyToHash("A"), 65.0);
  // A blank too many must not zero the seed (0 asks for an unseeded design).
  EXPECT_EQ(ImageGridTestAccess::KeyToHash("1  30 0 F "), 8396640.0);
}

}  // namespace
