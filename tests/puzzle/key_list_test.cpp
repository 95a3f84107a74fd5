/*
 * Checks how KeyList writes and reads its two forms, binary pairs and tagged text, and how
 * KeyListReader walks the same data. In the binary form, a width code byte (1, 2 or 4) comes
 * first. Each pair then has a one-byte key length, the key, the value length as a big-endian
 * number of that width, and the value. Readers take data in pieces: a pair is counted only once
 * its last byte has arrived. With RemoveItemsAsFound, a lookup also drops the pair it returns.
 * Unknown width codes go to the Notifier, which RecordingNotifier captures.
 */
#include "puzzle/KeyList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Notifier.h"

namespace {

// Each int from 0 to 255 becomes one byte, so expected binary data can be spelled out, including
// zeros and lengths above 127.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// ("GameMode", "level") and ("SoundVolume", 12) in width 1: 31 bytes.
const std::string kTwoSettings =
    Bytes({0x01, 0x08}) + "GameMode" + Bytes({0x05}) + "level" + Bytes({0x0B}) + "SoundVolume" +
    Bytes({0x02}) + "12";

// With optimize set, the writer picks the smallest width that holds the longest value. Without it,
// the width is 4. kTwoSettings is the width-1 result.
std::string TwoSettingsWritten(bool optimize) {
  KeyList list;
  list.BinaryFormat = true;
  list.OptimizeBinaryLengthData = optimize;
  list.AddItem("GameMode", "level");
  list.AddItem("SoundVolume", 12);
  return list.GetData();
}

struct Pair {
  std::string key, value;
  bool operator==(const Pair&) const = default;
};

// BinUbound is the last index, not the count, so the loop runs up to and including it. The result
// lists the pairs still held, in stored order.
std::vector<Pair> Pairs(KeyList& list) {
  std::vector<Pair> out;
  for (int32_t i = 0; i <= list.BinUbound(); ++i) {
    Pair p;
    list.BinGetItem(i, p.key, p.value);
    out.push_back(p);
  }
  return out;
}

const std::vector<Pair> kTwoSettingsPairs = {{"GameMode", "level"}, {"SoundVolume", "12"}};

}  // namespace

TEST(KeyListWriting, TwoSettingsComeOutByteForByteInWidthOneAndWidthFour) {
  EXPECT_EQ(TwoSettingsWritten(true), kTwoSettings);
  // Width 4 spends three more bytes on each of the two value lengths: 31 + 3 + 3 = 37.
  std::string wide = Bytes({0x04, 0x08}) + "GameMode" + Bytes({0, 0, 0, 5}) + "level" + Bytes({0x0B}) +
                     "SoundVolume" + Bytes({0, 0, 0, 2}) + "12";
  EXPECT_EQ(TwoSettingsWritten(false), wide);
  EXPECT_EQ(wide.size(), 37u);
}

TEST(KeyListWriting, WidthCodeOnlyOnFirstCallWithoutOptimizing) {
  KeyList list;
  list.BinaryFormat = true;
  list.AddItem("a", "x");
  // Code 4, then key length 1, 'a', the four-byte length 0,0,0,1 and 'x'.
  EXPECT_EQ(list.GetData(), Bytes({4, 1, 'a', 0, 0, 0, 1, 'x'}));
  list.RemoveAllItems();
  list.AddItem("b", "y");
  // After the first GetData, the width code is not written again, even though the list was
  // emptied.
  EXPECT_EQ(list.GetData(), Bytes({1, 'b', 0, 0, 0, 1, 'y'}));
}

TEST(KeyListWriting, WidthFollowsTheLongestValueAtTheBoundaries) {
  // A value length of 255 still fits one byte, while 256 needs two. 65535 is the last length of
  // width 2, and 65536 forces width 4, written big-endian.
  struct Case { size_t length; int width; std::string lengthBytes; } cases[] = {
      {0, 1, Bytes({0})},
      {255, 1, Bytes({0xFF})},
      {256, 2, Bytes({0x01, 0x00})},
      {65535, 2, Bytes({0xFF, 0xFF})},
      {65536, 4, Bytes({0x00, 0x01, 0x00, 0x00})},
  };
  for (const auto& c : cases) {
    KeyList list;
    list.BinaryFormat = true;
    list.OptimizeBinaryLengthData = true;
    list.AddItem("short", "v");
    list.AddItem("k", std::string(c.length, 'z'));
    std::string data = list.GetData();
    ASSERT_EQ(data[0], static_cast<char>(c.width)) << c.length;
    std::string expectedTail = Bytes({1, 'k'}) + c.lengthBytes;
    // The second pair starts after the width code (1), the key length and "short" (1 + 5), the
    // width bytes of "v"'s length and "v" itself (1). For width 2 that is offset 10.
    EXPECT_EQ(data.substr(1 + 1 + 5 + c.width + 1, expectedTail.size()), expectedTail) << c.length;

    KeyList reader;
    reader.AddData(data);
    EXPECT_EQ(reader.GetItem("short"), "v") << c.length;
    EXPECT_EQ(reader.GetItem("k").size(), c.length);
  }
}

TEST(KeyListWriting, EmptyListIsTheWidthCodeAlone) {
  KeyList writer;
  writer.BinaryFormat = true;
  writer.OptimizeBinaryLengthData = true;
  // An empty optimized list still writes width code 1, and reading that back gives no pairs.
  EXPECT_EQ(writer.GetData(), Bytes({1}));

  KeyList reader;
  reader.AddData(Bytes({1}));
  EXPECT_EQ(reader.ItemCount(), 0);
  EXPECT_FALSE(reader.HasItem("GameMode"));
}

TEST(KeyListWriting, KeyLongerThan255BytesIsRefused) {
  KeyList list;
  list.BinaryFormat = true;
  list.OptimizeBinaryLengthData = true;
  // The key length is a single byte, so 255 is the longest key. A longer key is refused, AddItem
  // returns false, and nothing is stored.
  EXPECT_TRUE(list.AddItem(std::string(255, 'k'), "ok"));
  EXPECT_FALSE(list.AddItem(std::string(256, 'k'), "lost"));
  EXPECT_EQ(list.ItemCount(), 1);

  KeyList reader;
  reader.AddData(list.GetData());
  ASSERT_EQ(reader.ItemCount(), 1);
  EXPECT_EQ(reader.GetItemKey(0), std::string(255, 'k'));
  EXPECT_EQ(reader.GetItem(0), "ok");
}

TEST(KeyListWriting, ValuesBecomeNumberTextOrWords) {
  KeyList list;
  list.BinaryFormat = true;
  list.AddItem("zero", 0);
  list.AddItem("twelve", 12);
  list.AddItem("half", 0.5);
  list.AddItem("minus", -3);
  list.AddItem("big", int64_t{5000000000});
  list.AddItem("yes", true);
  list.AddItem("no", false);
  list.AddItem("text", std::string("level"));
  // Zero becomes the empty text, 0.5 loses its leading zero, and booleans are written as "True"
  // and "False".
  EXPECT_EQ((std::vector<std::string>{list.GetItem(0), list.GetItem(1), list.GetItem(2), list.GetItem(3),
                                      list.GetItem(4), list.GetItem(5), list.GetItem(6), list.GetItem(7)}),
            (std::vector<std::string>{"", "12", ".5", "-3", "5000000000", "True", "False", "level"}));
  EXPECT_EQ(list.GetItemV("zero").IntegerValue(), 0);
  EXPECT_EQ(list.GetItemV("twelve").IntegerValue(), 12);
  EXPECT_DOUBLE_EQ(list.GetItemV("half").DoubleValue(), 0.5);
  EXPECT_EQ(list.GetItemV("minus").IntegerValue(), -3);
  EXPECT_TRUE(list.GetItemV("yes").BooleanValue());
  EXPECT_FALSE(list.GetItemV("no").BooleanValue());
  // A missing key reads as false, and "true" in lower case still reads as true.
  EXPECT_FALSE(list.GetItemV("missing").BooleanValue());
  EXPECT_TRUE(KeyListValue{"true"}.BooleanValue());
}

TEST(KeyListWriting, StrLong) {
  // Zero and minus zero both give the empty text. No leading zero is written before the point, and
  // at most 25 fraction digits are kept. So -1e-30 rounds to nothing at all, and its sign is
  // dropped with it.
  struct Case { double value; const char* text; } cases[] = {
      {0, ""},
      {-0.0, ""},
      {12, "12"},
      {0.5, ".5"},
      {-0.5, "-.5"},
      {-2.25, "-2.25"},
      {-3, "-3"},
      {0.1, ".1"},
      {100, "100"},
      {2147483647, "2147483647"},
      {123456789012345.0, "123456789012345"},
      {1.5e-20, ".000000000000000000015"},
      // More than 25 fraction digits: rounded at the 25th.
      {1.23456789e-20, ".0000000000000000000123457"},
      {-1e-30, ""},
      {3.0e20, "300000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyList::StrLong(c.value), c.text) << c.value;
}

TEST(KeyListReading, TwoSettingsReadInOneCallWhateverTheKeysLetterCase) {
  KeyList list;
  // No width code is set on the reader: it learns width 1 from the data's first byte.
  list.AddData(kTwoSettings);
  EXPECT_EQ(Pairs(list), kTwoSettingsPairs);
  EXPECT_EQ(list.GetItem("GameMode"), "level");
  EXPECT_EQ(list.GetItemV("SoundVolume").IntegerValue(), 12);
  // Binary keys compare without letter case, like all text in the game.
  EXPECT_EQ(list.GetItem("gamemode"), "level");
}

TEST(KeyListReading, SplitAtEveryByteEqualsOneCall) {
  // Every split point from 1 to 30 is tried. Byte 16 closes "level" (1 + 1 + 8 + 1 + 5), so only
  // then does the first pair count.
  for (size_t split = 1; split < kTwoSettings.size(); ++split) {
    KeyList list;
    list.AddData(kTwoSettings.substr(0, split));
    // The first entry ends after byte 16; nothing later is complete.
    EXPECT_EQ(list.ItemCount(), split >= 16 ? 1 : 0) << split;
    list.AddData(kTwoSettings.substr(split));
    EXPECT_EQ(Pairs(list), kTwoSettingsPairs) << split;
  }
}

TEST(KeyListReading, ByteByByteStreamWithRemoveAndReduce) {
  KeyList list;
  list.BinaryFormat = true;
  // Each lookup takes its pair away, and ReduceBuffer then lets the list drop consumed bytes. This
  // runs while the data arrives one byte at a time.
  list.RemoveItemsAsFound = true;
  std::vector<std::string> taken;
  for (char c : kTwoSettings) {
    list.AddData(std::string(1, c));
    for (const char* key : {"GameMode", "SoundVolume"}) {
      bool found = false;
      std::string v = list.GetItem(key, found);
      if (found) taken.push_back(v);
      list.ReduceBuffer();
    }
  }
  // Each value is taken exactly once, on the byte that completes it, and nothing is left after the
  // last byte.
  EXPECT_EQ(taken, (std::vector<std::string>{"level", "12"}));
  EXPECT_EQ(list.ItemCount(), 0);
}

TEST(KeyListReading, MissingLastByteKeepsTheCompleteEntries) {
  KeyList list;
  list.AddData(kTwoSettings.substr(0, kTwoSettings.size() - 1));
  EXPECT_EQ(Pairs(list), std::vector<Pair>{kTwoSettingsPairs[0]});
  // The key of the cut pair has arrived, so HasItem sees it, but only for the exact whole key. Its
  // value is still incomplete, so GetItem reports not found until the last byte comes.
  EXPECT_TRUE(list.HasItem("SoundVolume"));
  EXPECT_FALSE(list.HasItem("Sound"));
  bool found = true;
  EXPECT_EQ(list.GetItem("SoundVolume", found), "");
  EXPECT_FALSE(found);
  list.AddData(kTwoSettings.substr(kTwoSettings.size() - 1));
  EXPECT_EQ(list.GetItem("SoundVolume"), "12");
}

TEST(KeyListReading, OneStrayByteAtTheEndIsIgnored) {
  KeyList list;
  // The extra byte reads as a key length of 7 with no key after it, so it waits as an unfinished
  // pair. The two complete pairs are unaffected.
  list.AddData(kTwoSettings + Bytes({0x07}));
  EXPECT_EQ(Pairs(list), kTwoSettingsPairs);
}

TEST(KeyListReading, HugeFourByteLengthsWaitInsteadOfOverflowing) {
  // Three four-byte lengths, each 0x7FFFFFFF or more. Each makes pair "b" wait for bytes that
  // never come, instead of wrapping the length into a small number.
  for (auto top : {Bytes({0x80, 0, 0, 0}), Bytes({0xFF, 0xFF, 0xFF, 0xFF}), Bytes({0x7F, 0xFF, 0xFF, 0xFF})}) {
    KeyList list;
    // Width 4, then pair a=x, then key "b" whose length is one of the huge values above.
    list.AddData(Bytes({4, 1, 'a', 0, 0, 0, 1, 'x', 1, 'b'}) + top + "some bytes");
    EXPECT_EQ(Pairs(list), (std::vector<Pair>{{"a", "x"}}));
    EXPECT_TRUE(list.HasItem("b"));
    EXPECT_EQ(list.GetItem("b"), "");
  }
}

TEST(KeyListReading, UnknownWidthCodeGivesTheMessageAndNoPairs) {
  // The message names the first byte: 'h' is 104. Empty data is reported with code 0.
  struct Case { std::string data; std::string message; } cases[] = {
      {"hello", "Critical err: Input Format unknown: 104"},
      {Bytes({3, 1, 'a', 1, 'x'}), "Critical err: Input Format unknown: 3"},
      {Bytes({0, 1, 'a', 1, 'x'}), "Critical err: Input Format unknown: 0"},
      {"", "Critical err: Input Format unknown: 0"},
  };
  for (const auto& c : cases) {
    fw::RecordingNotifier notifier;
    KeyList list;
    list.AddData(c.data);
    EXPECT_EQ(notifier.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_FALSE(list.HasItem("a"));
  }
  fw::RecordingNotifier notifier;
  KeyList list;
  // Once the first piece's width code has failed, later valid pieces still give no pairs: the list
  // stays unreadable.
  list.AddData("h");
  list.AddData(Bytes({1, 'a', 1, 'x'}));
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_FALSE(list.HasItem("a"));
}

TEST(KeyListReading, RepeatedKeys) {
  // Width 1, then e=1, f=9, e=2.
  std::string data = Bytes({1, 1, 'e', 1, '1', 1, 'f', 1, '9', 1, 'e', 1, '2'});
  KeyList plain;
  plain.AddData(data);
  // Without removal, repeated lookups keep returning the first "e".
  EXPECT_EQ(plain.GetItem("e"), "1");
  EXPECT_EQ(plain.GetItem("e"), "1");

  KeyList taking;
  taking.RemoveItemsAsFound = true;
  taking.AddData(data);
  bool found = false;
  EXPECT_EQ(taking.GetItem("e", found), "1");
  EXPECT_TRUE(found);
  EXPECT_EQ(taking.GetItem("e", found), "2");
  EXPECT_TRUE(found);
  EXPECT_EQ(taking.GetItem("e", found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(Pairs(taking), (std::vector<Pair>{{"f", "9"}}));

  // RemoveItem drops every pair with that key, not just the first.
  plain.RemoveItem("e");
  EXPECT_EQ(Pairs(plain), (std::vector<Pair>{{"f", "9"}}));
}

// Lookups, removals, indexes and additions mixed on one list: a lookup
// takes the first pair of its key still there (letter case ignored), and
// indexes, counts and the stored bytes see only the pairs left.
TEST(KeyListReading, TakingPairsInAnyOrderBetweenIndexesAndAdditions) {
  KeyList list;
  list.RemoveItemsAsFound = true;
  // Width 1, then the pairs a=1, B=2, A=3, c=4, b=5.
  list.AddData(Bytes({1, 1, 'a', 1, '1', 1, 'B', 1, '2', 1, 'A', 1, '3', 1, 'c', 1, '4', 1, 'b', 1, '5'}));
  // "b" matches "B" first, because lookups ignore letter case. Taking it leaves four pairs.
  EXPECT_EQ(list.GetItem("b"), "2");
  EXPECT_EQ(list.ItemCount(), 4);
  EXPECT_EQ(Pairs(list), (std::vector<Pair>{{"a", "1"}, {"A", "3"}, {"c", "4"}, {"b", "5"}}));
  EXPECT_EQ(list.GetItem("A"), "1");
  EXPECT_TRUE(list.HasItem("a"));
  EXPECT_EQ(list.GetItem("a"), "3");
  EXPECT_FALSE(list.HasItem("a"));
  EXPECT_EQ(list.GetItemKey(0), "c");

  // Pairs added after the received data join the same list and are found by the same lookups.
  list.AddItem("a", "6");
  list.AddItem("C", "7");
  list.AddItem("b", "8");
  EXPECT_EQ(list.GetItem("a"), "6");
  // Both "c" and the added "C" go, so "B" then takes "b"=5 before the later "b"=8.
  list.RemoveItem("c");
  EXPECT_FALSE(list.HasItem("C"));
  EXPECT_EQ(list.GetItem("B"), "5");
  EXPECT_EQ(list.ItemCount(), 1);
  list.AddItem("c", "9");
  EXPECT_EQ(Pairs(list), (std::vector<Pair>{{"b", "8"}, {"c", "9"}}));
  EXPECT_EQ(list.GetItem("c"), "9");
  // Only the pair left is written. The width code is 4 because this list never optimizes and has
  // not been written before.
  EXPECT_EQ(list.GetData(), Bytes({4, 1, 'b', 0, 0, 0, 1, '8'}));
  bool found = true;
  EXPECT_EQ(list.GetItem("c", found), "");
  EXPECT_FALSE(found);

  // Without taking, every lookup finds the first pair of its key.
  KeyList kept;
  kept.AddData(Bytes({1, 1, 'a', 1, '1', 1, 'B', 1, '2', 1, 'A', 1, '3'}));
  // Here "b"=4 comes after "B"=2, so every lookup of "b" stays on "B"=2. RemoveItem("B") then
  // drops both.
  kept.AddItem("b", "4");
  EXPECT_EQ(kept.GetItem("A"), "1");
  EXPECT_EQ(kept.GetItem("b"), "2");
  EXPECT_EQ(kept.GetItem("b"), "2");
  kept.RemoveItem("B");
  EXPECT_EQ(Pairs(kept), (std::vector<Pair>{{"a", "1"}, {"A", "3"}}));
}

TEST(KeyListReading, IndexOutsideThePairsThrows) {
  KeyList list;
  list.AddData(kTwoSettings);
  // Two pairs means indexes 0 and 1 only. Index 2 and index -1 both throw.
  EXPECT_THROW(list.GetItem(2), std::out_of_range);
  EXPECT_THROW(list.GetItemKey(-1), std::out_of_range);
}

TEST(KeyListTextForm, DetectedAndReadByExactKey) {
  KeyList list;
  // The leading tag makes this the text form, where keys are matched exactly.
  list.AddData("<e>hello</e><f>x</f>");
  EXPECT_EQ(list.GetItem("e"), "hello");
  EXPECT_EQ(list.GetItem("e"), "hello");  // found again until the buffer drops it
  EXPECT_EQ(list.GetItem("E"), "");
  EXPECT_TRUE(list.HasItem("f"));
  // Text pairs are not counted as binary items, so ItemCount stays 0.
  EXPECT_EQ(list.ItemCount(), 0);
  list.ReduceBuffer();
  // ReduceBuffer drops "e", the pair that was looked up, while "f", only tested with HasItem, can
  // still be read.
  EXPECT_FALSE(list.HasItem("e"));
  EXPECT_EQ(list.GetItem("f"), "x");
}

TEST(KeyListTextForm, WriterLowerCasesKeys) {
  KeyList writer;
  writer.AddItem("GameMode", "level");
  // The text writer lower-cases keys, so a reader must then ask for the lower-case key.
  EXPECT_EQ(writer.GetData(), "<gamemode>level</gamemode>");
  // Filled by AddItem in the text form: nothing received, nothing found.
  EXPECT_EQ(writer.GetItem("GameMode"), "");
  EXPECT_EQ(writer.ItemCount(), 1);

  KeyList reader;
  reader.AddData(writer.GetData());
  EXPECT_EQ(reader.GetItem("gamemode"), "level");
  EXPECT_EQ(reader.GetItem("GameMode"), "");
}

TEST(KeyListTextForm, DetectionFallsBackToBinary) {
  // Tags that start at byte 30 or later belong to a binary value.
  std::string late = Bytes({1, 26}) + std::string(26, 'k') + Bytes({12}) + "<e>ab</e>xyz";
  // A length byte 60 ("<") soon followed by a ">" but no closing tag at all.
  std::string value = "x>y" + std::string(57, 'v');
  // The value length 60 is the byte '<', and "x>" follows it, so the data looks like a tag opening
  // at byte 3. With no "</x>" anywhere, it is still read as binary.
  std::string noClosingTag = Bytes({1, 1, 'a', 60}) + value + Bytes({1, 'b', 1, 'w'});
  struct Case { std::string data; std::vector<Pair> pairs; } cases[] = {
      {late, {{std::string(26, 'k'), "<e>ab</e>xyz"}}},
      {noClosingTag, {{"a", value}, {"b", "w"}}},
  };
  for (const auto& c : cases) {
    KeyList list;
    list.AddData(c.data);
    EXPECT_EQ(Pairs(list), c.pairs);
  }
}

// A list this game wrote starts with its width code and is read as binary
// whatever tags its keys and values hold; data starting with a tag is still
// taken for the text form.
TEST(KeyListReading, AWidthCodeFirstIsNeverTheTextForm) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"puzzle text in the text form", {{"n", "amy"}, {"d", "<tm>120</tm>"}}},
      {"tagged name", {{"n", "<i>Ann</i>"}}},
      {"tags as keys", {{"<e>", "</e>"}, {"<n>", "x"}}},
      {"a closing tag only", {{"d", "</d>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Binary() gives a list that writes the binary form, so the data starts with a width code even
    // when keys and values hold tags.
    KeyList out = KeyList::Binary();
    for (const auto& [k, v] : c.pairs) out.AddItem(k, v);
    const std::string data = out.GetData();
    EXPECT_FALSE(KeyList::IsTextFormData(data));
    KeyList in;
    in.AddData(data);
    EXPECT_TRUE(in.BinaryFormat);
    // ParsedWhole tells that every byte went into a complete pair.
    EXPECT_TRUE(in.ParsedWhole());
    ASSERT_EQ(in.ItemCount(), static_cast<int32_t>(c.pairs.size()));
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      EXPECT_EQ(in.GetItemKey(static_cast<int32_t>(i)), c.pairs[i].first);
      EXPECT_EQ(in.GetItem(static_cast<int32_t>(i)), c.pairs[i].second);
    }
  }
  // The same tags at the very start of the data mean the text form.
  EXPECT_TRUE(KeyList::IsTextFormData("<e><n>bob</n></e>"));
  KeyList text;
  text.AddData("<e><n>bob</n></e>");
  EXPECT_FALSE(text.BinaryFormat);
  EXPECT_EQ(text.GetItem("n"), "bob");
}

TEST(KeyListReading, RandomListsComeBackWholeThroughBothReaders) {
  uint32_t seed = 2026;
  // A linear congruential step. The low 8 bits of the state are dropped from each result.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  // The explicit length of 9 keeps the embedded zero byte. The alphabet mixes tag characters with
  // bytes that equal width codes.
  const std::string alphabet("<>/e\x01\x02\x04\0 ", 9);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::pair<std::string, std::string>> pairs(next() % 6);
    for (auto& [k, v] : pairs) {
      k.resize(next() % 8);
      // Every 50th round, values of 70000 bytes or more force a four-byte width, since they are
      // over 65535.
      v.resize(round % 50 == 0 ? 70000 + next() % 10 : next() % 40);
      for (char& ch : k) ch = alphabet[next() % alphabet.size()];
      for (char& ch : v) ch = alphabet[next() % alphabet.size()];
    }
    KeyList out = KeyList::Binary();
    for (const auto& [k, v] : pairs) out.AddItem(k, v);
    const std::string data = out.GetData();
    KeyList in;
    in.AddData(data);
    // KeyListReader walks the same bytes without copying pairs into a list. It must give the same
    // pairs in the same order.
    KeyListReader reader(data);
    ASSERT_TRUE(in.ParsedWhole());
    ASSERT_EQ(in.ItemCount(), static_cast<int32_t>(pairs.size()));
    std::string_view key, value;
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(in.GetItemKey(static_cast<int32_t>(i)), pairs[i].first);
      EXPECT_EQ(in.GetItem(static_cast<int32_t>(i)), pairs[i].second);
      ASSERT_TRUE(reader.Next(key, value));
      EXPECT_EQ(key, pairs[i].first);
      EXPECT_EQ(value, pairs[i].second);
    }
    EXPECT_FALSE(reader.Next(key, value));
    // After the last pair, Next fails, and AtWholeEnd confirms that no bytes were left over.
    EXPECT_TRUE(reader.AtWholeEnd());
  }
}

// The sequential reader takes what a list that drops each pair it returns
// would give, in both forms, and says where the data was not read whole.
TEST(KeyListReading, SequentialReaderTakesPairsInOrder) {
  KeyList out = KeyList::Binary();
  out.AddItem("e", "1");
  out.AddItem("x", "skip");
  out.AddItem("E", "2");
  const std::string data = out.GetData();
  std::string_view value;
  KeyListReader binary(data);
  // "e" also matches "E", skipping "x" in between, and each Take moves past the pair it returned.
  ASSERT_TRUE(binary.Take("e", value));
  EXPECT_EQ(value, "1");
  ASSERT_TRUE(binary.Take("e", value));
  EXPECT_EQ(value, "2");
  EXPECT_FALSE(binary.Take("e", value));
  EXPECT_TRUE(binary.AtWholeEnd());

  // Dropping the last byte leaves the pair "E" incomplete, so the second Take fails and the reader
  // reports that the data was not read whole.
  KeyListReader cut(std::string_view(data).substr(0, data.size() - 1));
  EXPECT_TRUE(cut.Take("e", value));
  EXPECT_FALSE(cut.Take("e", value));
  EXPECT_FALSE(cut.AtWholeEnd());

  // In the text form, Take matches keys exactly, as KeyList does.
  KeyListReader text("<e>1</e><x>2</x><e>3</e>");
  EXPECT_TRUE(text.IsTextForm());
  ASSERT_TRUE(text.Take("e", value));
  EXPECT_EQ(value, "1");
  ASSERT_TRUE(text.Take("e", value));
  EXPECT_EQ(value, "3");
  EXPECT_FALSE(text.Take("e", value));

  fw::RecordingNotifier notes;
  // 0x07 is no known width code. Take fails, and the first byte is reported as 7.
  KeyListReader bad("\x07zzz");
  EXPECT_FALSE(bad.Take("e", value));
  EXPECT_EQ(notes.messages, std::vector<std::string>{"Critical err: Input Format unknown: 7"});
}
