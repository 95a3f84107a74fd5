// Every row of the developer panel's pop-ups: its text, its tag and its
// place, the row the piece's value selects, and the piece each row makes.
#include <gtest/gtest.h>

#include "support/GameWindowFixture.h"

namespace {

using DeveloperPanelRowsTest = GameWindowTest;

// LoadCreatePanel fills each popup from the piece's values; this checks every row's text and tag,
// then which row is selected.
TEST_F(DeveloperPanelRowsTest, PopupsListEveryStyleAndContrastInOrder) {
  winGame& w = Start();
  struct Row {
    const char* text;
    int32_t tag;
  };
  // Row index and tag part after row 5, for example style 20 is row 6 with tag 20.
  const Row styles[] = {{"0 - WipeHorizontal", 0}, {"1 - WipeVertical", 1}, {"2 - Oval", 2},
                        {"3 - Box", 3},            {"4 - Radial", 4},       {"5 - Circle", 5},
                        {"20 - Radial2", 20},      {"30 - Radial3", 30},    {"40 - Radial4", 40},
                        {"50 - Radial5", 50}};
  const Row contrast[] = {{"0", 0}, {"1", 1}, {"2", 2}};
  const struct {
    const char* what;
    fw::PopupMenu* popup;
    const Row* rows;
    int count;
  } popups[] = {
      {"first style", w.popGrad1, styles, 6},
      {"second style", w.popGrad2, styles, 10},
      {"contrast", w.popContrast, contrast, 3},
  };
  w.pPiecePuzzle->SetGradientStyle1(5);
  w.pPiecePuzzle->SetGradientStyle2(20);
  w.pPiecePuzzle->ContrastMode = 1;
  w.LoadCreatePanel();
  for (const auto& p : popups) {
    SCOPED_TRACE(p.what);
    ASSERT_EQ(p.popup->ListCount(), p.count);
    for (int i = 0; i < p.count; ++i) {
      EXPECT_EQ(p.popup->List(i), p.rows[i].text);
      EXPECT_EQ(p.popup->RowTag(i), p.rows[i].tag);
    }
  }
  EXPECT_EQ(w.popGrad1->ListIndex(), 5);
  // Style 2 was set to 20, and the popup selects row 6, the row whose tag is 20, not row 20.
  EXPECT_EQ(w.popGrad2->ListIndex(), 6);
  EXPECT_EQ(w.popContrast->ListIndex(), 1);
}

// Each row chosen starts a game whose piece has the row's value.
TEST_F(DeveloperPanelRowsTest, EveryRowChosenGivesThePieceItsValue) {
  winGame& w = Start();
  const struct {
    const char* what;
    fw::PopupMenu* popup;
    int32_t (*value)(const PuzzleObject&);
  } popups[] = {
      {"first style", w.popGrad1, [](const PuzzleObject& p) { return p.GradientStyle1(); }},
      {"second style", w.popGrad2, [](const PuzzleObject& p) { return p.GradientStyle2(); }},
      {"contrast", w.popContrast, [](const PuzzleObject& p) { return p.ContrastMode; }},
  };
  // Each value is the last row's tag of its popup (5 of six rows, 50 of ten, 2 of three), so the
  // assert below sees the last row selected before the loop moves the selection.
  w.pPiecePuzzle->SetGradientStyle1(5);
  w.pPiecePuzzle->SetGradientStyle2(50);
  w.pPiecePuzzle->ContrastMode = 2;
  w.LoadCreatePanel();
  for (const auto& p : popups) {
    SCOPED_TRACE(p.what);
    ASSERT_EQ(p.popup->ListIndex(), p.popup->ListCount() - 1);
    for (int i = 0; i < p.popup->ListCount(); ++i) {
      SCOPED_TRACE(p.popup->List(i));
      // Choosing a row runs the popup's change and edits the piece, so the piece's value must then
      // equal that row's tag.
      p.popup->SetListIndex(i);
      EXPECT_EQ(p.value(*w.pPiecePuzzle), p.popup->RowTag(i));
    }
  }
}

}  // namespace
