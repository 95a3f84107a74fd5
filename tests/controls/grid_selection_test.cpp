// Selecting in the level grid: hit testing, keys, the mouse, and bringing
// the selection into view.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/headless/Input.h"
#include "grid_test_support.h"

namespace {

namespace hl = fw::headless;
using grid_test::GridWindow;

// Single-character key strings passed to SendKey; the navigation cases show kLeft and kRight
// stepping one entry and kUp and kDown stepping one row.
const std::string kLeft = "\x1C", kRight = "\x1D", kUp = "\x1E", kDown = "\x1F";

// Cell 1 starts at x 141 and is 138 wide, so its right edge 279 is also cell 2's left edge; a
// point there goes to the lower index unless that entry is disabled. In the same way y = rh is
// both row 0's bottom and row 1's top, while 2 * rh + 1 lies below the second and last row of the
// eight entries.
TEST(GridHitTest, SharedBordersBelongToTheLowerEnabledEntry) {
  GridWindow w;
  w.Show(1);
  w.AddEntries(8);
  // Marking the buffer dirty and refreshing lays out the cells; without a paint they stay at -1
  // and hold no point.
  w.grid->BufferDirty = true;
  w.grid->Refresh(false);
  w.Flush();
  const int rh = w.grid->getItemHeight();
  ASSERT_EQ(w.Cell(1).Left, 141);
  ASSERT_EQ(w.Cell(2).Left, 279);
  ASSERT_EQ(w.Cell(1).Right(), 279) << "the cells of columns 1 and 2 share x 279";
  struct Case {
    int x, y;
    std::set<int> disabled;
    int expected;
  } cases[] = {
      {279, 10, {}, 1},      {279, 10, {1}, 2},      {278, 10, {}, 1},     {280, 10, {}, 2},
      {50, rh, {}, 0},       {50, rh, {0}, 4},       {50, rh + 1, {}, 4},  {50, 2 * rh + 1, {}, -1},
      {1, 10, {}, -1},       // left of the first cell
      {140, 10, {0}, -1},    // the right edge of a disabled entry only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    // Each case resets every entry's enable flag, so entries disabled by an earlier case are
    // enabled again.
    for (int i = 0; i < 8; ++i) w.grid->Item[i].enable = !c.disabled.count(i);
    EXPECT_EQ(w.grid->MouseAtItem(c.x, c.y), c.expected);
  }
}

// Open builds the grid without painting, so every cell keeps -1 for x, y, w and h; even (-1, -1),
// the corner of such a cell, hits nothing.
TEST(GridHitTest, UndrawnCellsHoldNoPoint) {
  GridWindow w;
  w.Open();
  w.AddEntries(3);
  EXPECT_EQ(w.grid->MouseAtItem(-1, -1), -1);
  EXPECT_EQ(w.grid->MouseAtItem(0, 0), -1);
}

// Ten entries in four columns: rows 0-3, 4-7 and a short last row 8-9.
TEST(GridNavigation, ArrowKeys) {
  // A start of -1 means no selection. Going down from entry 7 in the fourth column finds no entry
  // 11 below it and lands on 9, the last of the short row; going down onto a disabled entry moves
  // left to the nearest enabled one.
  struct Case {
    const char* what;
    int count;
    std::set<int> disabled;
    int start;
    std::string key;
    int expected;
  } cases[] = {
      {"down from the fourth column into a short last row", 10, {}, 7, kDown, 9},
      {"down straight below", 10, {}, 1, kDown, 5},
      {"down onto a disabled entry goes left", 10, {5}, 1, kDown, 4},
      {"up straight above", 10, {}, 9, kUp, 5},
      {"up on the first row", 10, {}, 2, kUp, 2},
      {"down on the last row", 10, {}, 9, kDown, 9},
      {"down on the last full row above no entry", 10, {}, 6, kDown, 9},
      {"next on the last entry", 10, {}, 9, kRight, 9},
      {"next skips disabled ones", 10, {4, 5}, 3, kRight, 6},
      {"next does not wrap", 10, {9}, 8, kRight, 8},
      {"previous on the first entry", 10, {}, 0, kLeft, 0},
      {"previous skips disabled ones", 10, {2}, 3, kLeft, 1},
      {"no selection: next takes the first enabled", 10, {0}, -1, kRight, 1},
      {"no selection: previous takes the last enabled", 10, {9}, -1, kLeft, 8},
      {"no selection: down takes the first enabled", 10, {0, 1}, -1, kDown, 2},
      {"no selection: up takes the last enabled", 10, {}, -1, kUp, 9},
      {"nothing enabled", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, -1, kDown, -1},
      {"no entries", 0, {}, -1, kUp, -1},
      {"no entries, next", 0, {}, -1, kRight, -1},
  };
  // Each case builds a fresh window, so no selection, scroll or layout carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GridWindow w;
    w.Show(1);
    w.AddEntries(c.count);
    for (int i : c.disabled) w.grid->Item[i].enable = false;
    w.grid->BufferDirty = true;
    w.grid->Refresh(false);
    w.Flush();
    w.grid->SetSelectedItem(c.start);
    w.grid->SetFocus();
    // SendKey reports the key as handled in every case, even when the selection cannot move or the
    // list is empty.
    EXPECT_TRUE(hl::SendKey(*w.win, c.key));
    EXPECT_EQ(w.grid->SelectedItem(), c.expected);
  }
}

// Both blocks keep the selection where it was: the first before any layout, the second in a grid
// only 4 points wide.
TEST(GridNavigation, UpAndDownEndWithoutAMoveWhenNothingWasLaidOut) {
  {
    SCOPED_TRACE("before the first paint");
    GridWindow w;
    w.Open();
    w.AddEntries(10);
    w.grid->SetSelectedItem(1);
    w.grid->SelectDown();
    w.grid->SelectUp();
    EXPECT_EQ(w.grid->SelectedItem(), 1);
  }
  {
    SCOPED_TRACE("narrower than a preview");
    GridWindow w(4, 415);
    w.Show(1);
    w.AddEntries(3);
    w.grid->BufferDirty = true;
    w.grid->Refresh(false);
    w.Flush();
    // Half an item width truncates below 1 here, which is the case where a probe step would be 0.
    ASSERT_LT(ImageGridTestAccess::ItemWidth(*w.grid) / 2, 1);
    // Probing in steps of 0 with nothing to hit would never end.
    w.grid->SetSelectedItem(2);
    w.grid->SelectDown();
    EXPECT_EQ(w.grid->SelectedItem(), 2);
    w.grid->SetSelectedItem(0);
    w.grid->SelectUp();
    EXPECT_EQ(w.grid->SelectedItem(), 0);
  }
}

// SetSelectedItem clamps into the range -1 to count - 1: with five entries, 99 becomes 4 and -7
// becomes -1.
TEST(GridSelection, ClampedToTheList) {
  GridWindow w;
  w.Show(1);
  EXPECT_EQ(w.grid->SelectedItem(), -1);
  w.grid->SetSelectedItem(3);
  EXPECT_EQ(w.grid->SelectedItem(), -1) << "no entries: every value gives -1";
  w.AddEntries(5);
  w.grid->SetSelectedItem(99);
  EXPECT_EQ(w.grid->SelectedItem(), 4);
  w.grid->SetSelectedItem(-7);
  EXPECT_EQ(w.grid->SelectedItem(), -1);
}

TEST(GridSelection, ScrollsTheSelectionIntoView) {
  GridWindow w;
  w.Show(1);
  w.AddEntries(20);  // five rows, more than the 415 points shown
  w.grid->BufferDirty = true;
  w.grid->Refresh(false);
  w.Flush();
  const int rh = w.grid->getItemHeight();
  ASSERT_GT(5 * rh, 415);

  // Below the view: the cell ends 3 pixels above the bottom edge.
  w.grid->SetSelectedItem(17);
  // The cell's bottom in the view is 5 * rh minus the offset; setting that bottom to 415 - 3 gives
  // this offset.
  EXPECT_EQ(w.grid->ScrollPosition(), 5 * rh - 415 + 3);
  // scrollChanges counts ScrollChanged calls, one for each scroll that takes place.
  EXPECT_EQ(w.scrollChanges, 1);
  w.Flush();
  EXPECT_EQ(w.Cell(17).Bottom(), 415 - 3);

  // Above it: the cell's top at the top edge.
  w.grid->SetSelectedItem(5);
  // Entry 5 is in row 1, whose top lies at content y rh.
  EXPECT_EQ(w.grid->ScrollPosition(), rh);
  EXPECT_EQ(w.scrollChanges, 2);
  w.Flush();
  EXPECT_EQ(w.Cell(5).Top, 0);

  // Fully visible: no scroll, but the new selection is drawn.
  const int frames = w.Frames();
  w.grid->SetSelectedItem(9);
  EXPECT_EQ(w.grid->ScrollPosition(), rh);
  EXPECT_EQ(w.scrollChanges, 2);
  w.Flush();
  // The one extra frame shows the new selection was drawn without moving the view.
  EXPECT_EQ(w.Frames(), frames + 1);

  // Setting the same offset or size again does nothing.
  w.grid->SetScrollPosition(rh);
  w.grid->SetSize(96);
  EXPECT_EQ(w.scrollChanges, 2);
  // A cell x other than -1 shows the layout survived the repeated size.
  EXPECT_NE(w.grid->Item[0].x, -1);
}

TEST(GridSelection, ArrowsReachRowsScrolledOutOfView) {
  GridWindow w;
  w.Show(1);
  w.AddEntries(20);
  w.grid->BufferDirty = true;
  w.grid->Refresh(false);
  w.Flush();
  w.grid->SetSelectedItem(17);
  w.Flush();
  ASSERT_GT(w.grid->ScrollPosition(), 0);
  w.grid->SetFocus();
  // Each up press moves four entries, one row, and scrolls that row into view, so the walk ends at
  // the top with offset 0.
  for (int expected : {13, 9, 5, 1}) {
    hl::SendKey(*w.win, kUp);
    w.Flush();
    EXPECT_EQ(w.grid->SelectedItem(), expected);
    EXPECT_GE(w.Cell(expected).Top, 0) << "brought into view";
  }
  EXPECT_EQ(w.grid->ScrollPosition(), 0);
}

TEST(GridSelection, AnUndrawnEntryDoesNotShiftTheView) {
  GridWindow w;
  w.Open();
  w.AddEntries(8);
  // With no cell drawn, the position of the selected entry is unknown, so no scroll happens and
  // ScrollChanged is not raised.
  w.grid->SetSelectedItem(2);
  EXPECT_EQ(w.grid->ScrollPosition(), 0);
  EXPECT_EQ(w.scrollChanges, 0);
}

TEST(GridMouse, SelectsFollowsAndClears) {
  GridWindow w;
  w.Show(1);
  w.AddEntries(8);
  w.grid->Item[2].enable = false;
  w.grid->BufferDirty = true;
  w.grid->Refresh(false);
  w.Flush();
  const int rh = w.grid->getItemHeight();

  // A press selects the entry under it and focuses the grid; dragging to column 1 of row 1 selects
  // 5, and releasing over row 0 at x 200 selects 1.
  hl::SendMouseDown(*w.win, 50, 20);
  EXPECT_EQ(w.grid->SelectedItem(), 0);
  EXPECT_TRUE(w.grid->IsFocused());
  hl::SendMouseMove(*w.win, 200, rh + 20);
  EXPECT_EQ(w.grid->SelectedItem(), 5) << "the selection follows the pointer while held";
  hl::SendMouseUp(*w.win, 200, 20);
  EXPECT_EQ(w.grid->SelectedItem(), 1);

  // Clicking the disabled entry or empty space clears the selection; no single click raises
  // Action.
  hl::SendClick(*w.win, 350, 20);  // the disabled entry
  EXPECT_EQ(w.grid->SelectedItem(), -1);
  hl::SendClick(*w.win, 50, 20);
  hl::SendClick(*w.win, 300, 2 * rh + 40);  // empty space under the last row
  EXPECT_EQ(w.grid->SelectedItem(), -1);
  EXPECT_EQ(w.actions, 0);
}

TEST(GridMouse, DoubleClickOpensOnlyAnEnabledEntry) {
  GridWindow w;
  w.Show(1);
  w.AddEntries(4);
  w.grid->Item[3].enable = false;
  w.grid->BufferDirty = true;
  w.grid->Refresh(false);
  w.Flush();
  // A double click on column 1 selects entry 1 and raises Action once; the disabled entry 3 and
  // the space below the only row raise nothing.
  hl::SendDoubleClick(*w.win, 200, 40);
  EXPECT_EQ(w.grid->SelectedItem(), 1);
  EXPECT_EQ(w.actions, 1);
  hl::SendDoubleClick(*w.win, 480, 40);  // disabled
  hl::SendDoubleClick(*w.win, 200, 300);  // empty
  EXPECT_EQ(w.actions, 1);
}

TEST(GridKeys, ReturnAndEnterOpenTheSelection) {
  GridWindow w;
  w.Show(1);
  w.AddEntries(4);
  w.grid->SetFocus();
  // Return is handled with no selection but raises no Action; with entry 2 selected, each of the
  // two keys raises it once, and after the entry is disabled the key is still handled but opens
  // nothing.
  EXPECT_TRUE(hl::SendKey(*w.win, "\r")) << "handled even with nothing selected";
  EXPECT_EQ(w.actions, 0);
  w.grid->SetSelectedItem(2);
  EXPECT_TRUE(hl::SendKey(*w.win, "\r"));
  EXPECT_TRUE(hl::SendKey(*w.win, "\x03"));
  EXPECT_EQ(w.actions, 2);
  w.grid->Item[2].enable = false;
  EXPECT_TRUE(hl::SendKey(*w.win, "\r"));
  EXPECT_EQ(w.actions, 2);
  EXPECT_FALSE(w.grid->Event_KeyDown("a")) << "other keys go on to the window";
  EXPECT_FALSE(w.grid->Event_KeyDown(" "));
}

TEST(GridEntries, DeleteAllEntriesForgetsTheSelection) {
  GridWindow w;
  w.Show(1);
  w.AddEntries(6);
  w.Flush();
  w.grid->SetSelectedItem(5);
  // DeleteAllEntries empties the list, drops the selection and marks the buffer for redraw; after
  // that no arrow selects anything and Return opens nothing.
  w.grid->DeleteAllEntries();
  EXPECT_EQ(w.grid->ItemCount(), 0);
  EXPECT_EQ(w.grid->SelectedItem(), -1);
  EXPECT_TRUE(w.grid->BufferDirty);
  w.grid->SetFocus();
  for (const std::string& key : {kUp, kDown, kLeft, kRight, std::string("\r")}) hl::SendKey(*w.win, key);
  EXPECT_EQ(w.grid->SelectedItem(), -1);
  EXPECT_EQ(w.actions, 0);
}

TEST(GridEntries, AddItemAndHighlightNone) {
  GridWindow w;
  w.Open();
  // AddItem stores the key, text, enable flag and user data; the entry starts with no picture,
  // image_retina 1, off screen and with an undrawn cell.
  w.grid->AddItem("3 20 1 T", "1:02", false, "puzzle");
  const ImageGridItem& it = w.grid->Item[0];
  EXPECT_EQ(it.data, "3 20 1 T");
  EXPECT_EQ(it.text, "1:02");
  EXPECT_FALSE(it.enable);
  EXPECT_EQ(it.user_data, "puzzle");
  EXPECT_EQ(it.image, nullptr);
  EXPECT_EQ(it.image_retina, 1);
  EXPECT_FALSE(it.onscreen);
  EXPECT_EQ(w.Cell(0), (fw::Rect{-1, -1, -1, -1}));
  EXPECT_EQ(it.rating, -1) << "an entry the owner gave no rating reads as never solved";
  w.grid->Item[0].highlight = true;
  // HighlightNone clears the highlight flag set on the line before.
  w.grid->HighlightNone();
  EXPECT_FALSE(w.grid->Item[0].highlight);
}

}  // namespace
