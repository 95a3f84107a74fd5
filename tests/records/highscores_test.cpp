/*
 * Tests HighscoreManager's four parallel arrays: Score holds times, ScoreName names, ScoreData
 * game texts and ScoreNew marks the newest game. AddScore inserts a game, keeps the arrays sorted
 * fastest first with equal times in their arrival order, and marks only the game just added.
 * SaveScores writes the arrays as a binary key list. LoadScores either replaces the arrays or
 * appends to them, and the tests check how it handles cut-off, tag-form, foreign or damaged input
 * and how many messages that input produces.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/Notifier.h"
#include "records_test_support.h"

namespace {

using namespace records_test;

class HighscoresTest : public RecordsTest {};

// Builds the bytes of one saved score: key "n" with the name and "d" with the data, each preceded
// by a one-byte length, so it only holds for texts under 256 bytes.
std::string Entry(const std::string& name, const std::string& data) {
  return std::string("\x01\x01n", 3) + static_cast<char>(name.size()) + name + "\x01" "d" +
         static_cast<char>(data.size()) + data;
}

TEST_F(HighscoresTest, AddScoreKeepsFastestFirstAndSavesExactBytes) {
  EXPECT_EQ(HighscoreManager::SaveScores(), std::string("\x01", 1));
  const std::string t300 = GameText(300), t600 = GameText(600), t900 = GameText(900);
  Preferences::GameMode = "shuffle";
  HighscoreManager::AddScore("-", t300);
  HighscoreManager::AddScore("-", t900);
  HighscoreManager::AddScore("-", t600);
  // Added as 300, 900, 600, the games sort by time; only the 600 game, added last, carries the new
  // mark.
  EXPECT_EQ(HighscoreManager::Score, (std::vector<int32_t>{300, 600, 900}));
  EXPECT_EQ(HighscoreManager::ScoreNew, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(AchievementManager::sKey.empty());  // shuffle mode records no level

  // An empty save is this one byte; each score then follows under key "e" with its one-byte
  // length, fastest first.
  std::string expected("\x01", 1);
  for (const std::string& d : {t300, t600, t900}) {
    const std::string e = Entry("-", d);
    ASSERT_LT(e.size(), 256u);
    expected += std::string("\x01" "e", 2) + static_cast<char>(e.size()) + e;
  }
  EXPECT_EQ(HighscoreManager::SaveScores(), expected);
}

TEST_F(HighscoresTest, LevelModePassesTheSolveToTheUnlockedList) {
  Preferences::GameMode = "level";
  HighscoreManager::AddScore("-", GameText(700, 0, "3 20 1 T"));
  HighscoreManager::AddScore("-", GameText(500, 0, "3 20 1 T"));
  EXPECT_EQ(AchievementManager::sKey, std::vector<std::string>{"3 20 1 T"});
  EXPECT_EQ(TimeOf(AchievementManager::GetGameData("3 20 1 T")), 500);
  EXPECT_EQ(HighscoreManager::Score.size(), 2u);
}

TEST_F(HighscoresTest, EqualTimesKeepTheirOrder) {
  Preferences::GameMode = "shuffle";
  for (const char* name : {"a", "b", "c", "d"}) HighscoreManager::AddScore(name, GameText(name[0] == 'c' ? 100 : 600));
  // c at 100 moves ahead, while a, b and d, all at 600, keep the order they arrived in.
  EXPECT_EQ(HighscoreManager::ScoreName, (std::vector<std::string>{"c", "a", "b", "d"}));
  // A replacing load keeps the order and clears every new mark.
  HighscoreManager::LoadScores(HighscoreManager::SaveScores(), true);
  EXPECT_EQ(HighscoreManager::ScoreName, (std::vector<std::string>{"c", "a", "b", "d"}));
  EXPECT_EQ(HighscoreManager::ScoreNew, (std::vector<bool>(4, false)));
}

TEST_F(HighscoresTest, GamesAppendedToTheArraysDirectlySortWithoutMarks) {
  // The three score arrays are open to every caller; the newest-game marks
  // must follow whatever they hold.
  Preferences::GameMode = "shuffle";
  HighscoreManager::Score = {900, 300};
  HighscoreManager::ScoreName = {"slow", "fast"};
  HighscoreManager::ScoreData = {GameText(900), GameText(300)};
  HighscoreManager::SortScores();
  EXPECT_EQ(HighscoreManager::ScoreName, (std::vector<std::string>{"fast", "slow"}));
  // SortScores sizes ScoreNew to match the other arrays, with no marks set.
  EXPECT_EQ(HighscoreManager::ScoreNew, (std::vector<bool>{false, false}));

  HighscoreManager::Score.push_back(100);
  HighscoreManager::ScoreName.push_back("direct");
  HighscoreManager::ScoreData.push_back(GameText(100));
  HighscoreManager::AddScore("-", GameText(600));
  // The unmarked direct 100 sorts first and the added 600 lands between 300 and 900, marked.
  EXPECT_EQ(HighscoreManager::ScoreName, (std::vector<std::string>{"direct", "fast", "-", "slow"}));
  EXPECT_EQ(HighscoreManager::ScoreNew, (std::vector<bool>{false, false, true, false}));

  HighscoreManager::Score.push_back(50);
  HighscoreManager::ScoreName.push_back("direct 2");
  HighscoreManager::ScoreData.push_back(GameText(50));
  // The appending load adds the five saved games to the five held, giving ten, and exactly one
  // mark remains among them.
  HighscoreManager::LoadScores(HighscoreManager::SaveScores(), false);
  ASSERT_EQ(HighscoreManager::ScoreNew.size(), 10u);
  EXPECT_EQ(std::count(HighscoreManager::ScoreNew.begin(), HighscoreManager::ScoreNew.end(), true), 1);
  EXPECT_EQ(HighscoreManager::ScoreName[0], "direct 2");
}

// The save keeps only the fastest 4001 after sorting, so reloading yields times 1 to 4001 and
// p4001 last.
TEST_F(HighscoresTest, AtMost4001GamesAreWritten) {
  // 4005 games, slowest first, so the sort has to bring the fastest forward.
  for (int32_t i = 4005; i >= 1; --i) {
    HighscoreManager::Score.push_back(i);
    HighscoreManager::ScoreName.push_back("p" + std::to_string(i));
    HighscoreManager::ScoreData.push_back(GameText(i));
    HighscoreManager::ScoreNew.push_back(false);
  }
  HighscoreManager::SortScores();
  const std::string saved = HighscoreManager::SaveScores();
  HighscoreManager::LoadScores(saved, true);
  ASSERT_EQ(HighscoreManager::Score.size(), 4001u);
  EXPECT_EQ(HighscoreManager::Score.front(), 1);
  EXPECT_EQ(HighscoreManager::Score.back(), 4001);
  EXPECT_EQ(HighscoreManager::ScoreName.back(), "p4001");

  // Importing the export into the same list doubles every game.
  HighscoreManager::LoadScores(saved, false);
  // Each time now appears twice, and the pair of 1s sorts to the front.
  EXPECT_EQ(HighscoreManager::Score.size(), 8002u);
  EXPECT_EQ(HighscoreManager::Score[0], 1);
  EXPECT_EQ(HighscoreManager::Score[1], 1);
}

TEST_F(HighscoresTest, DamagedAndForeignImports) {
  Preferences::GameMode = "shuffle";
  HighscoreManager::AddScore("x", GameText(300));
  HighscoreManager::AddScore("y", GameText(600));
  const std::string saved = HighscoreManager::SaveScores();

  struct Case {
    const char* what;
    std::string data;
    std::vector<int32_t> times;
    size_t messages;
  } cases[] = {
      {"empty", "", {}, 0},
      {"last entry cut off", saved.substr(0, saved.size() - 5), {300}, 0},
      {"tag text form", "<e><n>bob</n><d><tm>600</tm></d></e><e><n>amy</n><d><tm>120</tm></d></e>", {120, 600}, 0},
      {"bad width code", "\x07" + saved.substr(1), {}, 1},
      {"other keys only", std::string("\x01\x01x\x01z", 5), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fw::RecordingNotifier notes;
    HighscoreManager::LoadScores(c.data, true);
    EXPECT_EQ(HighscoreManager::Score, c.times);
    EXPECT_EQ(notes.messages.size(), c.messages);
  }
  // The last case loaded nothing in replace mode, so the earlier names are gone.
  EXPECT_EQ(HighscoreManager::ScoreName, std::vector<std::string>{});

  HighscoreManager::LoadScores("<e><n>bob</n><d><tm>600</tm></d></e>", true);
  EXPECT_EQ(HighscoreManager::ScoreName, std::vector<std::string>{"bob"});
}

TEST_F(HighscoresTest, ManyDamagedEntriesShowOneMessage) {
  KeyList outer;
  outer.BinaryFormat = true;
  outer.OptimizeBinaryLengthData = true;
  for (int i = 0; i < 50; ++i) outer.AddItem("e", "\x09garbage");  // nested lists with a bad width code
  fw::RecordingNotifier notes;
  // Fifty nested lists with a bad width code each still add a game with time 0 and empty data, yet
  // together they show only one message and at most one beep.
  HighscoreManager::LoadScores(outer.GetData(), false);
  EXPECT_EQ(HighscoreManager::Score, std::vector<int32_t>(50, 0));  // added without a game, time 0
  EXPECT_EQ(HighscoreManager::ScoreData, std::vector<std::string>(50, ""));
  EXPECT_EQ(notes.messages.size(), 1u);
  EXPECT_LE(notes.beeps, 1);

  // The limit lasts for one load only.
  HighscoreManager::LoadScores("\x05", false);
  // A second load can complain again.
  EXPECT_EQ(notes.messages.size(), 2u);
}

}  // namespace
