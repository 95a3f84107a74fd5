// Which imported highscore games are kept: every value at the edges of its
// range is, the first value past each edge is not; and how many games of a
// file are taken.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "browser/DeveloperPanel.h"
#include "puzzle/KeyList.h"

namespace {

std::string Game(const std::map<std::string, std::string>& changes) {
  std::map<std::string, std::string> v = {{"gr1", "2"}, {"gr2", "3"}, {"ct", "1"}, {"slX", "10"},
                                          {"slY", "20"}, {"hu", "1"},  {"ht", "0"}, {"tm", "600"}};
  for (const auto& [k, value] : changes) v[k] = value;
  KeyList list = KeyList::Binary();
  for (const auto& [k, value] : v) list.AddItem(k, value);
  return list.GetData();
}

TEST(HighscoreImportRanges, EdgesOfEveryRangeAreKeptAndValuesPastThemDropped) {
  const struct {
    const char* key;
    const char* value;
    bool kept;
  } cases[] = {
      {"gr1", "0", true},  {"gr1", "5", true},  {"gr1", "-1", false}, {"gr1", "6", false},
      {"gr2", "0", true},  {"gr2", "5", true},  {"gr2", "20", true},  {"gr2", "30", true},
      {"gr2", "40", true}, {"gr2", "50", true}, {"gr2", "-1", false}, {"gr2", "6", false},
      {"gr2", "19", false}, {"gr2", "21", false}, {"gr2", "51", false},
      {"ct", "0", true},   {"ct", "2", true},   {"ct", "-1", false},  {"ct", "3", false},
      {"hu", "0", true},   {"hu", "2", true},   {"hu", "-1", false},  {"hu", "3", false},
      {"tm", "0", true},   {"tm", "2147483647", true}, {"tm", "-1", false}, {"tm", "2147483648", false},
      {"ht", "0", true},   {"ht", "-1", false},
      // Slides have no range but are numbers; a board left of or above its
      // start has negative ones.
      {"slX", "-5", true}, {"slY", "-100", true}, {"slX", "-", false}, {"slY", "7x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    EXPECT_EQ(IsPlayablePuzzleText(Game({{c.key, c.value}})), c.kept);
  }
}

// A file holds as many games as a highscore list keeps: an export of a full
// list is taken whole, and of a longer file its first 4001 games.
TEST(HighscoreImportRanges, AFullListIsTakenWholeAndALongerOneUpToItsSize) {
  for (int games : {4001, 4002}) {
    SCOPED_TRACE(games);
    KeyList list = KeyList::Binary();
    for (int i = 1; i <= games; ++i) {
      KeyList entry = KeyList::Binary();
      entry.AddItem("n", "p" + std::to_string(i));
      entry.AddItem("d", Game({{"tm", std::to_string(i)}}));
      list.AddItem("e", entry.GetData());
    }
    const std::string kept = PlayableHighscoreEntries(list.GetData());
    KeyListReader reader(kept);
    std::string_view value;
    std::string lastName;
    int count = 0;
    while (reader.Take("e", value)) {
      ++count;
      KeyList entry;
      entry.AddData(value);
      lastName = entry.GetItem("n");
    }
    EXPECT_EQ(count, 4001);
    EXPECT_EQ(lastName, "p4001");
  }
}

}  // namespace
