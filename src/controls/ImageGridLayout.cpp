/*
 * Turns a width and preview size in points into buffer-pixel geometry: Compute fixes the columns,
 * preview size, margin and gap for a context width, and Row, Column, ColumnStart and Cell place an
 * entry from those fields, so they need a computed layout.
 */
#include "controls/ImageGridLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "framework/Core.h"

// Each column takes a preview plus 3 points, and one column is given up as slack: width 300 and
// size 64 give (300-3)/67 = 4, so 3 columns; the clamp keeps at least 1.
int32_t ImageGridLayout::ColumnCount(int32_t widthPoints, int32_t sizePoints) {
  const int64_t pitch = int64_t(sizePoints) + 3;
  const int64_t quotient = pitch == 0 ? 0 : (int64_t(widthPoints) - 3) / pitch;
  return static_cast<int32_t>(std::clamp<int64_t>(quotient - 1, 1, INT32_MAX));
}

int32_t ImageGridLayout::RowHeight(int32_t sizePoints, double textHeightPoints, int32_t retinaMultiple) {
  return fw::Int((sizePoints + textHeightPoints + 12.0) * retinaMultiple);
}

ImageGridLayout ImageGridLayout::Compute(int32_t widthPoints, int32_t sizePoints, int32_t rowHeight,
                                         int32_t retinaMultiple, int32_t contextWidth) {
  ImageGridLayout l;
  l.columns = ColumnCount(widthPoints, sizePoints);
  l.rowHeight = rowHeight;
  l.size = fw::Int(double(sizePoints) * retinaMultiple);
  l.margin = 3 * retinaMultiple;
  // The width left after the margin and the previews is shared out per column: 600 pixels, margin
  // 6 and three previews of 128 give a gap of 70, an itemWidth of 198 and an x0 of 41.
  l.gap = (double(contextWidth) - l.margin - double(l.size) * l.columns) / l.columns;
  l.itemWidth = fw::Int(l.gap + l.size);
  l.x0 = fw::Int(l.margin + l.gap / 2.0);
  return l;
}

int32_t ImageGridLayout::ScrollMax(int32_t count, int32_t columns, int32_t rowHeight, int32_t visibleHeight) {
  if (columns < 1) columns = 1;
  const double rows = std::ceil(double(count) / double(columns));
  const int32_t f = fw::Int(rows * rowHeight - double(visibleHeight));
  if (f < 1) return 0;
  // Content beyond the Int32 range stays at its limit rather than wrapping.
  return static_cast<int32_t>(std::min<int64_t>(int64_t(f) + 3, INT32_MAX));
}

int32_t ImageGridLayout::Row(int32_t index) const { return index / std::max(1, columns); }

int32_t ImageGridLayout::Column(int32_t index) const { return index % std::max(1, columns); }

double ImageGridLayout::ColumnStart(int32_t index) const { return x0 + Column(index) * (gap + size); }

fw::Rect ImageGridLayout::Cell(int32_t index, int32_t scrollPosition) const {
  const double cx = ColumnStart(index);
  const int64_t top = int64_t(Row(index)) * rowHeight - scrollPosition;
  return fw::Rect{fw::Int(cx - gap / 2.0), fw::Int(double(top)), itemWidth, rowHeight};
}
