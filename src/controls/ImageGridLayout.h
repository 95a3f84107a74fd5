// The arithmetic of the thumbnail grid's layout, apart from any drawing, so
// that a column count, a cell or the scroll range can be checked as numbers.
//
// Lengths are buffer pixels (points times the retina multiple) unless a
// name says points.
#pragma once

#include <cstdint>

#include "framework/ui/Geometry.h"

struct ImageGridLayout {
  int32_t columns = 1;
  int32_t rowHeight = 0;
  int32_t size = 0;     // edge of a preview
  int32_t margin = 0;   // 3 points
  double gap = 0;       // free width between two previews
  int32_t itemWidth = 0;  // horizontal cell pitch
  int32_t x0 = 0;       // left edge of the first preview column

  // At least one column, whatever the width; a size of -3 cannot divide by
  // zero.
  static int32_t ColumnCount(int32_t widthPoints, int32_t sizePoints);
  // A preview, the star line (text height t) and 12 points of badges and
  // spacing.
  static int32_t RowHeight(int32_t sizePoints, double textHeightPoints, int32_t retinaMultiple);
  // The layout of a context contextWidth pixels wide.
  static ImageGridLayout Compute(int32_t widthPoints, int32_t sizePoints, int32_t rowHeight,
                                 int32_t retinaMultiple, int32_t contextWidth);
  // The largest useful scroll offset for count entries shown visibleHeight
  // pixels high; 3 pixels of air under the last row.
  static int32_t ScrollMax(int32_t count, int32_t columns, int32_t rowHeight, int32_t visibleHeight);

  int32_t Row(int32_t index) const;
  int32_t Column(int32_t index) const;
  // Left edge of the preview of an entry (not rounded).
  double ColumnStart(int32_t index) const;
  // The cell of an entry relative to the visible area; neighbouring cells
  // meet near the middle of the gap.
  fw::Rect Cell(int32_t index, int32_t scrollPosition) const;
};
