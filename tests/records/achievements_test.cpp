/*
 * Tests AchievementManager's record of the best game per level: star ratings measured against the
 * level list's average times, the browser's rating that costs stars for hints, when a new game
 * replaces the stored best, and the exact bytes of the unlocked list together with reading them
 * back. The fixture loads three levels with known averages and marks the list as loaded. Each test
 * works directly on the parallel vectors sKey and sKeyData.
 */
#include <gtest/gtest.h>

#include "records_test_support.h"

namespace {

using namespace records_test;

class AchievementsTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // Averages: 600 ticks (10 s), 120 ticks (2 s), 59 ticks (under 1 s).
    LevelManager::ImportLevelsDB(LevelFile({{"2 4 0 F", 600}, {"3 3 1 T", 120}, {"5 5 0 F", 59}}));
    LevelManager::bLevelsLoaded = true;
  }
};

// With the 600-tick average the star boundaries fall at 480 and 780 ticks: 479 still earns three,
// 779 still earns two.
TEST_F(AchievementsTest, RatingAgainstAverageTime) {
  struct Case {
    std::string key;
    int32_t ticks;
    int32_t rating;
    const char* text;
  } cases[] = {
      {"2 4 0 F", 420, 3, "\u2605 \u2605 \u2605"}, {"2 4 0 F", 479, 3, "\u2605 \u2605 \u2605"},
      {"2 4 0 F", 480, 2, "\u2605 \u2605 \u2606"}, {"2 4 0 F", 779, 2, "\u2605 \u2605 \u2606"},
      {"2 4 0 F", 780, 1, "\u2605 \u2606 \u2606"}, {"3 3 1 T", 0, 2, "\u2605 \u2605 \u2606"},  // a = 2: never 3
      {"5 5 0 F", 0, 0, "\u2606 \u2606 \u2606"},  // average under one second
      {"4 4 2 T", 0, 0, "\u2606 \u2606 \u2606"},  // not in the level list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + std::to_string(c.ticks));
    // Both vectors are cleared so each case starts with no game, which GetRating reports as -1.
    AchievementManager::sKey.clear();
    AchievementManager::sKeyData.clear();
    EXPECT_EQ(AchievementManager::GetRating(c.key), -1);
    AchievementManager::AddUnlocked(c.key, GameText(c.ticks, 0, c.key));
    EXPECT_EQ(AchievementManager::GetRating(c.key), c.rating);
    EXPECT_EQ(AchievementManager::GetRatingText(c.key), c.text);
    // Each star takes three bytes in UTF-8, so three stars and two spaces give 3 × 3 + 2 = 11.
    EXPECT_EQ(AchievementManager::GetRatingText(c.key).size(), 11u);
  }
  EXPECT_EQ(AchievementManager::GetRatingText("never solved"), "\u2606 \u2606 \u2606");
}

// At 60 ticks a second, 420 ticks print as 0:07 and 3725 ticks as 62 s, or 1:02; each hint costs
// one star down to a floor of one, and any hint count is appended after a plus sign.
TEST_F(AchievementsTest, BrowserRatingCostsOneStarPerHint) {
  struct Case {
    int32_t ticks, hints, rating;
    const char* time;
  } cases[] = {
      {420, 0, 3, "0:07"},   {420, 1, 2, "0:07 +1"}, {420, 2, 1, "0:07 +2"}, {420, 5, 1, "0:07 +5"},
      {780, 2, 1, "0:13 +2"}, {3725, 2, 1, "1:02 +2"},
      {420, -3, 3, "0:07"},  // a damaged negative count buys no stars
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ticks) + " " + std::to_string(c.hints));
    AchievementManager::sKey = {"2 4 0 F"};
    AchievementManager::sKeyData = {GameText(c.ticks, c.hints)};
    // Sentinels prove GetRatingAndTime writes both outputs.
    int32_t rating = 99;
    std::string time = "x";
    AchievementManager::GetRatingAndTime("2 4 0 F", rating, time);
    EXPECT_EQ(rating, c.rating);
    EXPECT_EQ(time, c.time);
    // The game window's rating ignores hints.
    EXPECT_EQ(AchievementManager::GetRating("2 4 0 F"), c.ticks < 480 ? 3 : (c.ticks < 780 ? 2 : 1));
  }

  int32_t rating = 99;
  std::string time = "x";
  AchievementManager::GetRatingAndTime("3 3 1 T", rating, time);
  // A level with no stored game reports -1 and an empty time.
  EXPECT_EQ(rating, -1);
  EXPECT_EQ(time, "");

  AchievementManager::AddUnlocked("5 5 0 F", GameText(600, 4, "5 5 0 F"));
  AchievementManager::GetRatingAndTime("5 5 0 F", rating, time);
  // The 59-tick average gives rating 0, and hints do not lower it further.
  EXPECT_EQ(rating, 0);  // no known average: hints change nothing
  EXPECT_EQ(time, "0:10 +4");
}

TEST_F(AchievementsTest, OnlyAStrictlyFasterGameReplacesTheBest) {
  const std::string first = GameText(600, 0);
  AchievementManager::AddUnlocked("2 4 0 F", first);
  struct Step {
    int32_t ticks, hints, bestAfter;
  } steps[] = {{600, 0, 600}, {601, 0, 600}, {599, 3, 599}, {599, 0, 599}};
  for (const Step& s : steps) {
    AchievementManager::AddUnlocked("2 4 0 F", GameText(s.ticks, s.hints));
    EXPECT_EQ(TimeOf(AchievementManager::GetGameData("2 4 0 F")), s.bestAfter) << s.ticks;
  }
  // The same time kept the first game itself, not an equal copy.
  AchievementManager::sKeyData = {first};
  AchievementManager::AddUnlocked("2 4 0 F", GameText(600, 2));
  EXPECT_EQ(AchievementManager::GetGameData("2 4 0 F"), first);
  EXPECT_EQ(AchievementManager::sKey.size(), 1u);
  // A level never added gives an empty text.
  EXPECT_EQ(AchievementManager::GetGameData("3 3 1 T"), "");
}

TEST_F(AchievementsTest, UnlockedListBytes) {
  EXPECT_EQ(AchievementManager::GetUnlockedList(), std::string("\x01", 1));

  const std::string game = GameText(600);
  // The game's length must fit in a single length byte.
  ASSERT_LT(game.size(), 240u);
  AchievementManager::AddUnlocked("2 4 0 F", game);
  // Outer list: width 1, empty key, the nested list ("k", then "d").
  std::string nested = std::string("\x01\x01k\x07", 4) + "2 4 0 F" + "\x01" "d" + static_cast<char>(game.size()) + game;
  // With the game under 240 bytes the nested list is at most 4 + 7 + 2 + 1 + 239 = 253 bytes, so
  // its length also fits in the one byte cast here.
  std::string expected = std::string("\x01\x00", 2) + static_cast<char>(nested.size()) + nested;
  EXPECT_EQ(AchievementManager::GetUnlockedList(), expected);

  // Read back: the same record; the empty text keeps it; an empty list clears it.
  AchievementManager::sKey.clear();
  AchievementManager::sKeyData.clear();
  AchievementManager::SetUnlockList(expected);
  EXPECT_EQ(AchievementManager::sKey, std::vector<std::string>{"2 4 0 F"});
  EXPECT_EQ(AchievementManager::sKeyData, std::vector<std::string>{game});
  AchievementManager::SetUnlockList("");
  EXPECT_EQ(AchievementManager::sKey.size(), 1u);
  AchievementManager::SetUnlockList(std::string("\x01", 1));
  EXPECT_TRUE(AchievementManager::sKey.empty());
}

TEST_F(AchievementsTest, DuplicateStoredLevelsUseTheFirst) {
  AchievementManager::sKey = {"2 4 0 F", "2 4 0 F"};
  AchievementManager::sKeyData = {GameText(900), GameText(300)};
  // Saving writes both duplicate entries.
  const std::string stored = AchievementManager::GetUnlockedList();
  AchievementManager::sKey.clear();
  AchievementManager::sKeyData.clear();
  AchievementManager::SetUnlockList(stored);
  // Every lookup only ever saw the first, so only the first is kept.
  ASSERT_EQ(AchievementManager::sKey.size(), 1u);
  // 900 ticks is past the 780 boundary, giving one star; this shows that the 900 game was kept,
  // since the 300 game would give three.
  EXPECT_EQ(AchievementManager::GetRating("2 4 0 F"), 1);
  AchievementManager::AddUnlocked("2 4 0 F", GameText(400));
  // 400 beats the kept 900, so the first entry is replaced.
  EXPECT_EQ(TimeOf(AchievementManager::sKeyData[0]), 400);
}

}  // namespace
