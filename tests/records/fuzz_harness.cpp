// The preferences fuzz target's harness run as a test: a real preferences
// file given again and again loads the same every time, because every input
// starts from a fresh process's state (the window bounds keeper appends what
// it loads, so state carried over would double with each input).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "records_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace records_test;

TEST(PreferencesFuzzHarness, EveryInputStartsFromAFreshProcessState) {
  test_support::ResetProcessState();
  HighscoreManager::AddScore("ann", GameText(300));
  AchievementManager::AddUnlocked("2 4 0 F", GameText(300));
  KeyList file = KeyList::Binary();
  file.AddItem("highscore", HighscoreManager::SaveScores());
  file.AddItem("AchieveList", AchievementManager::GetUnlockedList());
  file.AddItem("SoundVolume", "30");
  file.AddItem("WindowBounds", "winGame 10 40 587 471");
  const std::string bytes = file.GetData();
  test_support::ResetProcessState();

  for (int input = 1; input <= 3; ++input) {
    SCOPED_TRACE(input);
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    EXPECT_EQ(MyWindowManager::WindowBoundsString(), "winGame 10 40 587 471");
    EXPECT_EQ(HighscoreManager::Score.size(), 1u);
    EXPECT_EQ(AchievementManager::sKey.size(), 1u);
    EXPECT_EQ(Preferences::SoundVolume, 30);
  }
  test_support::ResetProcessState();
}

}  // namespace
