/*
 * Tests of PuzzleObject's text form. ToString writes a key list: a 0x01 byte followed by thirteen
 * entries, each a length-prefixed key and value. FromString reads that form back, and a tag form
 * too. The puzzle_values helpers Apply and ExpectValues set and check the twelve stored values.
 * The "tl" item is play time text written from tm.
 */
#include <gtest/gtest.h>

#include "puzzle/PuzzleValues.h"

#include <string>

#include "PuzzleObjectTestAccess.h"
#include "support/ProcessState.h"
#include "support/TempHome.h"
#include "framework/Clock.h"
#include "framework/Notifier.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"

namespace {

// One byte of key length, the key, one byte of value length, then the value.
std::string Entry(const std::string& key, const std::string& value) {
  return std::string(1, static_cast<char>(key.size())) + key + std::string(1, static_cast<char>(value.size())) +
         value;
}

using puzzle_values::Apply;
using puzzle_values::ExpectValues;
using puzzle_values::Values;

// Zero values, here ct, ht and ds, are written as empty text, and true as "True".
const Values kSample = {2, 30, 0, true, -130, 5, 1, 0, 12.5, 0, 3600, 3500000000.0};

const std::string kSampleText = std::string(1, '\x01') + Entry("gr1", "2") + Entry("gr2", "30") + Entry("ct", "") +
                                Entry("wr", "True") + Entry("slX", "-130") + Entry("slY", "5") + Entry("hu", "1") +
                                Entry("ht", "") + Entry("di", "12.5") + Entry("ds", "") + Entry("tm", "3600") +
                                Entry("tl", "1:00") + Entry("cd", "3500000000");

class PuzzleTextTest : public ::testing::Test {
 protected:
  test_support::TempHome home_{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state_;
};

}  // namespace

TEST_F(PuzzleTextTest, WritesTheThirteenItemsByteForByte) {
  PuzzleObject p;
  Apply(p, kSample);
  EXPECT_EQ(p.ToString(), kSampleText);
}

TEST_F(PuzzleTextTest, ReadsTheFixture) {
  PuzzleObject p;
  p.FromString(kSampleText);
  ExpectValues(p, kSample);
  EXPECT_EQ(p.SlideHorizontalDisplayed(), 70);
}

// ToString counts the block's 120 ticks into the written tm of 720, yet leaves the first puzzle's
// GameTime and block start untouched. The reader gets 720 with no running block, so its total
// stops there while the first keeps counting to 780.
TEST_F(PuzzleTextTest, RoundTripWithARunningBlockKeepsTheBlockRunning) {
  fw::ManualClock clock;
  clock.AdvanceTicks(5000);
  PuzzleObject first;
  Values v = {5, 40, 2, false, -130, 250, 2, 3, 17.25, 1234.5678, 600, 3812345678.125};
  Apply(first, v);
  first.GameTimeBlockStart = fw::Ticks();
  clock.AdvanceTicks(120);

  std::string text = first.ToString();
  EXPECT_EQ(first.GameTimeBlockStart, fw::Ticks() - 120);
  EXPECT_EQ(first.GameTime, 600);

  PuzzleObject second;
  second.FromString(text);
  v.tm = 720;
  ExpectValues(second, v);
  EXPECT_EQ(second.GameTimeBlockStart, 0);
  EXPECT_EQ(second.GameTimeTotal(), 720);
  clock.AdvanceTicks(60);
  EXPECT_EQ(second.GameTimeTotal(), 720);
  EXPECT_EQ(first.GameTimeTotal(), 780);
}

// Items are looked up by key, so order does not matter, and tl "99:59" is ignored because the
// length comes from tm.
TEST_F(PuzzleTextTest, ItemsAreFoundByKeyInAnyOrderAndThePlayTimeTextIsIgnored) {
  std::string shuffled = std::string(1, '\x01') + Entry("cd", "3500000000") + Entry("tl", "99:59") +
                         Entry("tm", "3600") + Entry("hu", "1") + Entry("slY", "5") + Entry("slX", "-130") +
                         Entry("ds", "") + Entry("di", "12.5") + Entry("wr", "True") + Entry("ht", "") +
                         Entry("ct", "") + Entry("gr2", "30") + Entry("gr1", "2");
  PuzzleObject p;
  p.FromString(shuffled);
  ExpectValues(p, kSample);
  EXPECT_EQ(p.GameTimeLength(), "1:00");
}

TEST_F(PuzzleTextTest, TagTextFormIsReadToo) {
  PuzzleObject p;
  p.FromString("<gr1>5</gr1><gr2>20</gr2><wr>True</wr><slX>-3</slX><tm>90</tm>");
  EXPECT_EQ(p.GradientStyle1(), 5);
  EXPECT_EQ(p.GradientStyle2(), 20);
  EXPECT_TRUE(p.WireFrame());
  EXPECT_EQ(p.SlideHorizontal(), -3);
  EXPECT_EQ(p.GameTime, 90);
}

TEST_F(PuzzleTextTest, MissingOrDamagedItemsReadAsZero) {
  const Values zero = {0, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, 0};
  // Missing items read as zero, clearing the HintCount 9 and GameTime 77 set beforehand, and only
  // text that is no key list, empty text included, posts a message. The cut-off text is 18 bytes:
  // the marker, then gr1 (6 bytes), gr2 (7) and ct (4).
  struct Case { const char* name; std::string text; Values values; size_t messages; } cases[] = {
      {"damaged", "garbage that is no key list", zero, 1},
      {"empty", "", zero, 1},
      {"other list", std::string(1, '\x01') + Entry("GameMode", "level"), zero, 0},
      {"styles only", std::string(1, '\x01') + Entry("gr1", "4") + Entry("gr2", "50"),
       {4, 50, 0, false, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"cut off", kSampleText.substr(0, 18), {2, 30, 0, false, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    PuzzleObject p;
    p.HintCount = 9;
    p.GameTime = 77;
    fw::RecordingNotifier notifier;
    p.FromString(c.text);
    SCOPED_TRACE(c.name);
    ExpectValues(p, c.values);
    EXPECT_EQ(notifier.messages.size(), c.messages);
  }
  fw::RecordingNotifier notifier;
  PuzzleObject p;
  p.FromString("garbage");
  EXPECT_EQ(notifier.messages, std::vector<std::string>{"Critical err: Input Format unknown: 103"});
}

// Reading values equal to the current ones changes nothing: the cache entry stays, no flag rises,
// and the text written afterwards is the same.
TEST_F(PuzzleTextTest, ReadingItsOwnValuesChangesNothing) {
  PuzzleObject p;
  Apply(p, kSample);
  std::string text = p.ToString();
  PuzzleObjectTestAccess::ClearRenderFlags(p);
  p.sCacheKey = {"1 2 1 800"};
  p.pCache = {nullptr};
  p.FromString(text);
  EXPECT_EQ(p.sCacheKey.size(), 1u);
  EXPECT_EQ(PuzzleObjectTestAccess::RenderFlags(p), (PuzzleObjectTestAccess::Flags{false, false, false}));
  EXPECT_EQ(p.ToString(), text);
}
