// The first level of the grid opens like any other: Return on it closes the
// browser and starts that level.
#include <gtest/gtest.h>

#include "browser/LevelBrowserFixture.h"

namespace {

TEST_F(LevelBrowserTest, ReturnOnTheFirstLevelOpensIt) {
  UseLevels(4);
  winGame& w = Start();
  w.cInstructions->SetVisible(false);
  fw::headless::SendKey(w, "l");
  hb.Advance(100);
  SettleSlide();
  ASSERT_TRUE(w.cLevelSelector->IsFocused());
  w.cLevelSelector->SetSelectedItem(0);
  fw::headless::SendKey(w, "\r");
  hb.Advance(1000);
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  EXPECT_EQ(LevelManager::GetKey(w.pPiecePuzzle->ToString()), Key(0));
}

}  // namespace
