/*
 * Tests LevelManager's level list: importing the level data bytes, loading them once from the
 * kLevelsData resource file, PullNewLevel choosing the next puzzle in level mode and a random one
 * otherwise, and the mapping between a level key and a puzzle's design fields. It also tests
 * LevelTable's checks on a source table of keys and average times. The last test inspects the
 * level file actually present in the resources folder, checking that every level round-trips, uses
 * allowed styles and has times in range and rising order. Most tests install three short levels
 * through UseLevels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "framework/Notifier.h"
#include "records/LevelTable.h"
#include "records_test_support.h"

namespace {

using namespace records_test;

// Designs a new random puzzle never has (wipe styles), so a returned puzzle
// with one of them can only have come from the list.
const std::vector<std::pair<std::string, int32_t>> kThreeLevels = {
    {"0 1 0 F", 600}, {"1 0 1 T", 1200}, {"0 0 2 F", 1800}};

// Checks whether a key is in the loaded level list.
bool InList(const std::string& key) {
  const auto& keys = LevelManager::sEntryKey;
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

class LevelsTest : public RecordsTest {
 protected:
  // Imports the given levels and marks the list as loaded.
  void UseLevels(const std::vector<std::pair<std::string, int32_t>>& levels) {
    LevelManager::ImportLevelsDB(LevelFile(levels));
    LevelManager::bLevelsLoaded = true;
  }
};

TEST_F(LevelsTest, PullNewLevelFollowsTheList) {
  struct Case {
    const char* mode;
    std::string key;
    bool advance;
    const char* expected;  // a level key, or nullptr for a random design
    // This position is the returned level's index in the list; past the end it equals the level
    // count, 3.
    int32_t position;      // iLastPosition afterwards (-1: untouched)
  } cases[] = {
      {"shuffle", "", false, nullptr, -1},
      {"shuffle", "1 0 1 T", true, nullptr, -1},
      {"", "", false, nullptr, -1},  // before the settings are loaded: not level mode
      {"level", "", false, "0 1 0 F", 0},
      {"level", "5 5 0 F", false, "0 1 0 F", 0},  // unknown key counts as the first level
      {"level", "", true, "1 0 1 T", 1},
      {"level", "1 0 1 T", false, "1 0 1 T", 1},
      {"level", "1 0 1 T", true, "0 0 2 F", 2},
      {"level", "0 0 2 F", true, nullptr, 3},  // past the last level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " '" + c.key + "' " + (c.advance ? "advance" : "stay"));
    UseLevels(kThreeLevels);
    // Reset for every case so that an untouched position stays visible as -1.
    LevelManager::iLastPosition = -1;
    Preferences::GameMode = c.mode;
    fw::RecordingNotifier notes;
    // GetKey reduces the returned puzzle text to its level key.
    const std::string key = LevelManager::GetKey(LevelManager::PullNewLevel(c.key, c.advance));
    if (c.expected) {
      EXPECT_EQ(key, c.expected);
    } else {
      // A random design must not match any listed key.
      EXPECT_FALSE(InList(key)) << key;
    }
    EXPECT_EQ(LevelManager::iLastPosition, c.position);
    // No case beeps or shows a message.
    EXPECT_TRUE(notes.events.empty());
  }
}

TEST_F(LevelsTest, SameLevelTwiceKeepsDesignAndRerollsSlides) {
  UseLevels(kThreeLevels);
  Preferences::GameMode = "level";
  PuzzleObject a, b;
  bool differs = false;
  // Up to five pairs are drawn; the loop stops once the slides or hue differ, while the key must
  // match on every draw.
  for (int i = 0; i < 5 && !differs; ++i) {
    a.FromString(LevelManager::PullNewLevel("1 0 1 T", false));
    b.FromString(LevelManager::PullNewLevel("1 0 1 T", false));
    EXPECT_EQ(LevelManager::GetKey(a.ToString()), LevelManager::GetKey(b.ToString()));
    differs = a.SlideHorizontal() != b.SlideHorizontal() || a.SlideVertical() != b.SlideVertical() ||
              a.HueShift() != b.HueShift();
  }
  EXPECT_TRUE(differs);
}

TEST_F(LevelsTest, EmptyListWarnsOnlyInLevelMode) {
  LevelManager::bLevelsLoaded = true;  // loaded, but nothing in it
  fw::RecordingNotifier notes;
  Preferences::GameMode = "shuffle";
  LevelManager::PullNewLevel("", false);
  EXPECT_TRUE(notes.events.empty());

  Preferences::GameMode = "level";
  // In level mode an empty list beeps and shows a message, then falls back to a random puzzle.
  const std::string text = LevelManager::PullNewLevel("", false);
  EXPECT_EQ(notes.events,
            (std::vector<std::string>{"beep", "message:EntryList null? Please report this to the developer."}));
  PuzzleObject p;
  p.FromString(text);
  EXPECT_GE(p.GradientStyle1(), 2);  // the random puzzle stays
}

TEST_F(LevelsTest, MissingOrEmptyLevelFileGivesEmptyList) {
  for (bool fileExists : {false, true}) {
    SCOPED_TRACE(fileExists ? "empty file" : "missing file");
    test_support::ResetProcessState();
    // Constructing the stream creates the empty file.
    if (fileExists) std::ofstream(ResourcesPath() / "kLevelsData").flush();
    fw::RecordingNotifier notes;
    EXPECT_EQ(LevelManager::GetLevelTextFromKey("2 4 0 F"), "??");
    EXPECT_EQ(LevelManager::GetAverageTime("2 4 0 F"), 0);
    EXPECT_TRUE(LevelManager::sEntryKey.empty());
    // The key list's one complaint about empty data, and never again.
    EXPECT_LE(notes.messages.size(), 1u);
    const size_t before = notes.messages.size();
    // A second build adds no message, and the data stays empty.
    LevelManager::BuildLevelsDB();
    EXPECT_EQ(kLevelsData(), "");
    EXPECT_EQ(notes.messages.size(), before);
  }
}

TEST_F(LevelsTest, LevelFileIsReadOnce) {
  std::ofstream(ResourcesPath() / "kLevelsData", std::ios::binary) << LevelFile(kThreeLevels);
  EXPECT_EQ(LevelManager::GetLevelTextFromKey("1 0 1 T"), "2 / 3");
  // With the file deleted, the bytes and lookups still come from the first read.
  std::filesystem::remove(ResourcesPath() / "kLevelsData");
  EXPECT_EQ(kLevelsData(), LevelFile(kThreeLevels));
  EXPECT_EQ(LevelManager::GetLevelTextFromKey("0 1 0 F"), "1 / 3");
  EXPECT_EQ(LevelManager::GetLevelTextFromKey("9 9 9 F"), "??");
}

TEST_F(LevelsTest, EntriesPairByPositionWhateverTheirOrder) {
  auto file = [](std::vector<std::pair<const char*, const char*>> entries) {
    KeyList list;
    list.BinaryFormat = true;
    list.OptimizeBinaryLengthData = true;
    for (auto [k, v] : entries) list.AddItem(k, v);
    return list.GetData();
  };
  // The "x" entry is skipped; keys and times pair by their order within each kind, not by where
  // they sit.
  const std::string interleaved = file({{"k", "2 2 0 F"}, {"a", "900"}, {"x", "7"}, {"k", "3 3 1 T"}, {"a", "1500"}});
  const std::string grouped = file({{"k", "2 2 0 F"}, {"k", "3 3 1 T"}, {"a", "900"}, {"a", "1500"}});
  for (const std::string& data : {interleaved, grouped}) {
    LevelManager::ImportLevelsDB(data);
    EXPECT_EQ(LevelManager::sEntryKey, (std::vector<std::string>{"2 2 0 F", "3 3 1 T"}));
    EXPECT_EQ(LevelManager::iEntryTimeAvg, (std::vector<int32_t>{900, 1500}));
  }

  // Fewer times than keys, and a time too large for an Int32.
  LevelManager::ImportLevelsDB(file({{"k", "2 2 0 F"}, {"a", "99999999999"}, {"k", "3 3 1 T"}}));
  // The oversized time is clamped to 2147483647, the largest Int32, and the key with no time gets
  // 0.
  EXPECT_EQ(LevelManager::GetAverageTime("2 2 0 F"), 2147483647);
  EXPECT_EQ(LevelManager::GetAverageTime("3 3 1 T"), 0);

  // The tag text form yields no levels.
  LevelManager::ImportLevelsDB("<k>2 2 0 F</k><a>900</a>");
  // The tag text form gives an empty list.
  EXPECT_TRUE(LevelManager::sEntryKey.empty());
}

TEST_F(LevelsTest, LevelKeysOfPuzzles) {
  PuzzleObject p;
  p.SetSlideHorizontal(-130);
  p.SetSlideVertical(42);
  p.SetHueShift(2);
  struct Case {
    const char* key;
    int32_t s1, s2, ct;
    bool wire;
  } cases[] = {
      {"2 4 0 F", 2, 4, 0, false}, {"3 20 1 T", 3, 20, 1, true}, {"5 50 2 1", 5, 50, 2, false},
      {"4 3", 4, 3, 0, false},  // short keys read their missing fields as 0
      {"", 0, 0, 0, false},     {"3 x 2 T", 3, 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // SetFromKey sets only the two styles, the contrast and the wire frame; the slides and hue set
    // above remain.
    LevelManager::SetFromKey(p, c.key);
    EXPECT_EQ(p.GradientStyle1(), c.s1);
    EXPECT_EQ(p.GradientStyle2(), c.s2);
    EXPECT_EQ(p.ContrastMode, c.ct);
    EXPECT_EQ(p.WireFrame(), c.wire);
    EXPECT_EQ(p.SlideHorizontal(), -130);
    EXPECT_EQ(p.SlideVertical(), 42);
    EXPECT_EQ(p.HueShift(), 2);
  }
  LevelManager::SetFromKey(p, "2 4 0 F");
  // A key set on a puzzle comes back unchanged from its text.
  EXPECT_EQ(LevelManager::GetKey(p.ToString()), "2 4 0 F");
}

TEST(LevelTableTest, RefusesBadTables) {
  struct Case {
    const char* table;
    const char* problem;  // part of the expected complaint, nullptr when good
  } cases[] = {
      {"2 2 0 F 900\n3 3 1 T 950\n", nullptr},
      {"# comment\n\n  2 2 0 F   900\n", nullptr},
      {"2 2 0 F 900\n3 3 1 T 950\n2 2 0 F 990\n", "listed twice"},
      {"02 2 0 F 900\n", "not a level key"},
      {"2 2 0 t 900\n", "not a level key"},
      {"2 2 3 F 900\n", "not a design"},
      {"0 0 0 F 900\n", "slide axis"},
      {"2 2 0 F 899\n", "out of range"},
      {"2 2 0 F 5401\n", "out of range"},
      {"2 2 0 F 1200\n3 3 0 F 1100\n", "easier than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::vector<LevelTable::Level> levels;
    std::string error;
    // Every table parses; the faults show up only in Problems, and each bad table must list a
    // problem containing the expected phrase.
    ASSERT_TRUE(LevelTable::Parse(c.table, levels, error)) << error;
    std::vector<std::string> problems = LevelTable::Problems(levels);
    if (!c.problem) {
      EXPECT_TRUE(problems.empty()) << problems[0];
    } else {
      ASSERT_EQ(problems.size() >= 1, true);
      EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                              [&](const std::string& p) { return p.find(c.problem) != std::string::npos; }))
          << problems[0];
    }
  }
  std::vector<LevelTable::Level> levels;
  std::string error;
  // A line without a time fails parsing outright, and the error names the line.
  EXPECT_FALSE(LevelTable::Parse("2 2 0 F\n", levels, error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
}

TEST(LevelTableTest, SlideAxisHiddenOnlyByWipesAlongOneAxis) {
  struct Case {
    int32_t s1, s2;
    bool hidden;
  } cases[] = {{0, 0, true}, {1, 1, true}, {0, 1, false}, {1, 0, false}, {0, 4, false}, {2, 3, false}, {5, 50, false}};
  // Among these pairs the axis is hidden only when both styles are 0 or both are 1.
  for (const Case& c : cases) EXPECT_EQ(LevelTable::HidesSlideAxis(c.s1, c.s2), c.hidden) << c.s1 << " " << c.s2;
}

// The level data file the build wrote into the Resources folder.
TEST_F(LevelsTest, BuiltLevelFileIsPlayable) {
  fw::SetResourcesFolder({});
  const std::string data = kLevelsData();
  ASSERT_FALSE(data.empty()) << "no level data file in " << fw::ResourcesFolder();

  // One "a" right after each "k", nothing else.
  KeyList raw;
  raw.AddData(data);
  // The file holds pairs of items, so an odd count means a key or a time is missing.
  ASSERT_EQ(raw.ItemCount() % 2, 0);
  for (int32_t i = 0; i < raw.ItemCount(); ++i) EXPECT_EQ(raw.GetItemKey(i), i % 2 == 0 ? "k" : "a") << i;

  LevelManager::BuildLevelsDB();
  const auto& keys = LevelManager::sEntryKey;
  const auto& times = LevelManager::iEntryTimeAvg;
  // At least 96 levels, with one average time for each.
  ASSERT_GE(keys.size(), 96u);
  ASSERT_EQ(times.size(), keys.size());

  std::set<std::string> unique(keys.begin(), keys.end());
  EXPECT_EQ(unique.size(), keys.size()) << "a level is listed twice";

  auto in = [](const auto& set, int32_t v) { return std::find(std::begin(set), std::end(set), v) != std::end(set); };
  // For each level the key round-trips, its styles and contrast come from the allowed sets, no
  // slide axis is hidden, its time lies within 900 to 5400 and never drops below the one before,
  // and its text gives its place, such as "1 / 96" for the first of 96.
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    PuzzleObject p;
    LevelManager::SetFromKey(p, keys[i]);
    EXPECT_EQ(LevelManager::GetKey(p.ToString()), keys[i]);
    EXPECT_TRUE(in(LevelTable::kLayer1Styles, p.GradientStyle1()));
    EXPECT_TRUE(in(LevelTable::kLayer2Styles, p.GradientStyle2()));
    EXPECT_TRUE(in(LevelTable::kContrastModes, p.ContrastMode));
    EXPECT_FALSE(LevelTable::HidesSlideAxis(p.GradientStyle1(), p.GradientStyle2()));
    EXPECT_GE(times[i], 900);
    EXPECT_LE(times[i], 5400);
    if (i > 0) {
      EXPECT_GE(times[i], times[i - 1]);
    }
    EXPECT_EQ(LevelManager::GetLevelTextFromKey(keys[i]), std::to_string(i + 1) + " / " + std::to_string(keys.size()));
  }
  // The first level must be strictly faster than the last, so the times cannot all be equal.
  EXPECT_LT(times.front(), times.back());
}

}  // namespace
