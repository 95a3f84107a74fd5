// Start-up and shut-down of the game window on the headless backend.
#include <gtest/gtest.h>

#include "app/GameWindowFixture.h"

namespace {

TEST_F(GameWindowTest, StartCreatesBothPuzzlesAndCloseStoresSettings) {
  winGame& w = Start();
  ASSERT_NE(w.pBoardPuzzle, nullptr);
  ASSERT_NE(w.pPiecePuzzle, nullptr);
  EXPECT_EQ(w.pBoardPuzzle->Width(), 400);
  EXPECT_EQ(w.pPiecePuzzle->Width(), 400);
  EXPECT_TRUE(w.pBoardPuzzle->DynamicResolution);
  EXPECT_TRUE(w.pBoardPuzzle->UseCaching);
  EXPECT_EQ(w.Title(), "Tessora");
  Quit();
  EXPECT_TRUE(std::filesystem::exists(PreferencesFile()));
}

}  // namespace
