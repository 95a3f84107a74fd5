// The game in progress stored at closing (the setting GameWindowState) and
// restored at the next start.
#include <gtest/gtest.h>

#include "puzzle/PuzzleValues.h"

#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "support/GameWindowFixture.h"
#include "damaged_prefs_fixtures.h"
#include "framework/Clock.h"
#include "framework/Notifier.h"
#include "play/PuzzleCheck.h"
#include "play/SavedGameData.h"
#include "puzzle/KeyList.h"

namespace {

// One pair of a binary key list with a one-byte value length.
std::string Entry(const std::string& key, const std::string& value) {
  return std::string(1, static_cast<char>(key.size())) + key + std::string(1, static_cast<char>(value.size())) +
         value;
}

// A value length of `width` bytes, big-endian.
std::string Length(size_t n, int width) {
  std::string s;
  for (int i = width - 1; i >= 0; --i) s += static_cast<char>((n >> (8 * i)) & 0xFF);
  return s;
}

std::string WideEntry(const std::string& key, const std::string& value, int width) {
  return std::string(1, static_cast<char>(key.size())) + key + Length(value.size(), width) + value;
}

using puzzle_values::Apply;
using puzzle_values::ExpectValues;
using puzzle_values::Values;

// A game in progress: one hint used, ten seconds played, the board moved.
const Values kBoard = {3, 20, 1, true, 17, -5, 2, 1, 25.5, 40, 600, 1700000000};
const Values kPiece = {3, 20, 1, true, 42, 10, 0, 0, 0, 0, 0, 1700000000};

// The puzzle texts of kBoard and kPiece, written out pair by pair (a value of
// 0 is stored as the empty text).
const std::string kBoardText = std::string("\x01") + Entry("gr1", "3") + Entry("gr2", "20") + Entry("ct", "1") +
                               Entry("wr", "True") + Entry("slX", "17") + Entry("slY", "-5") + Entry("hu", "2") +
                               Entry("ht", "1") + Entry("di", "25.5") + Entry("ds", "40") + Entry("tm", "600") +
                               Entry("tl", "0:10") + Entry("cd", "1700000000");
const std::string kPieceText = std::string("\x01") + Entry("gr1", "3") + Entry("gr2", "20") + Entry("ct", "1") +
                               Entry("wr", "True") + Entry("slX", "42") + Entry("slY", "10") + Entry("hu", "") +
                               Entry("ht", "") + Entry("di", "") + Entry("ds", "") + Entry("tm", "") +
                               Entry("tl", "0:00") + Entry("cd", "1700000000");

// The stored game with any width code and solved value.
std::string StoredGame(const std::string& board, const std::string& piece, const std::string& solved,
                       int width = 1) {
  return std::string(1, static_cast<char>(width)) + WideEntry("board_data", board, width) +
         WideEntry("piece_data", piece, width) + WideEntry("solved", solved, width);
}

std::string Bytes(const unsigned char* data, unsigned int size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}
const std::string kFuzzedPreferences = Bytes(prefs_fuzz_crash_bin, prefs_fuzz_crash_bin_len);
const std::string kTagTextPreferences = Bytes(prefs_tagtext_bin, prefs_tagtext_bin_len);

// A puzzle text with one pair's value replaced, or (no value) without that pair.
std::string WithPair(const std::string& text, const std::string& key, const std::optional<std::string>& value) {
  KeyList in;
  in.AddData(text);
  KeyList out = KeyList::Binary();
  for (int32_t i = 0; i <= in.BinUbound(); ++i) {
    std::string k, v;
    in.BinGetItem(i, k, v);
    if (k != key) out.AddItem(k, v);
    else if (value) out.AddItem(k, *value);
  }
  return out.GetData();
}
std::string WithValue(const std::string& text, const std::string& key, const std::string& value) {
  return WithPair(text, key, value);
}
std::string WithoutKey(const std::string& text, const std::string& key) { return WithPair(text, key, std::nullopt); }

class SavedGameTest : public GameWindowTest {};

TEST_F(SavedGameTest, StoredGameHasTheExactByteLayout) {
  winGame& w = Start();
  Apply(*w.pBoardPuzzle, kBoard);
  Apply(*w.pPiecePuzzle, kPiece);
  w.bIsPuzzleSolved = false;
  ASSERT_EQ(w.pBoardPuzzle->ToString(), kBoardText);
  ASSERT_EQ(w.pPiecePuzzle->ToString(), kPieceText);
  ASSERT_LT(kBoardText.size(), 256u);

  w.SaveState();
  const std::string expected = std::string("\x01") + "\x0A" + "board_data" +
                               static_cast<char>(kBoardText.size()) + kBoardText + "\x0A" + "piece_data" +
                               static_cast<char>(kPieceText.size()) + kPieceText + "\x06" + "solved" + "\x05" +
                               "False";
  EXPECT_EQ(Preferences::GameWindowState, expected);
}

TEST_F(SavedGameTest, UnsolvedGameComesBackAfterAQuit) {
  winGame& w = Start();
  Apply(*w.pBoardPuzzle, kBoard);
  Apply(*w.pPiecePuzzle, kPiece);
  // The clock runs: its running block is stored with the play time.
  hb.Advance(5000);
  w.pBoardPuzzle->GameTimeBlockStart = fw::Ticks() - 120;
  w.bIsPuzzleSolved = false;
  Restart();

  // The first puzzle of the next start is the stored game: same piece,
  // board, hue, time, hints and distance, the clock stopped (paused, as it
  // has play time), one hint left.
  winGame& again = Start();
  ASSERT_FALSE(Preferences::GameWindowState.empty());
  Values board = kBoard;
  board.tm = 720;
  ExpectValues(*again.pBoardPuzzle, board);
  ExpectValues(*again.pPiecePuzzle, kPiece);
  EXPECT_EQ(again.pBoardPuzzle->GameTimeBlockStart, 0);
  EXPECT_FALSE(again.bIsPuzzleSolved);
  EXPECT_EQ(again.tmrGameClock->Mode(), 0);
  EXPECT_TRUE(again.isGamePaused());
  EXPECT_EQ(again.stHints->Text(), "1");
  EXPECT_TRUE(again.btnHint->Enabled());
  // Applying it again gives the same.
  ASSERT_TRUE(again.LoadState());
  ExpectValues(*again.pBoardPuzzle, board);
  // Restoring leaves the setting alone; the next close replaces it.
  EXPECT_FALSE(Preferences::GameWindowState.empty());
}

TEST_F(SavedGameTest, SolvedGameIsNotKeptAndNothingIsStoredBeforeThePuzzlesExist) {
  winGame& w = Start();
  w.bIsPuzzleSolved = true;
  Restart();
  EXPECT_TRUE(Start().pBoardPuzzle);
  EXPECT_EQ(Preferences::GameWindowState, "");
  EXPECT_FALSE(winGame::Get().LoadState());
  Restart();

  // A close before the start-up step keeps the game stored before.
  Preferences::GameWindowState = StoredGame(kBoardText, kPieceText, "False");
  Preferences::Save();
  ResetGameState();
  winGame& early = Start(false);
  ASSERT_FALSE(early.pBoardPuzzle);
  early.SaveState();
  EXPECT_EQ(Preferences::GameWindowState, StoredGame(kBoardText, kPieceText, "False"));
  EXPECT_FALSE(early.LoadState());
}

TEST_F(SavedGameTest, StoredTrueRestoresASolvedBoard) {
  winGame& w = Start();
  for (const char* word : {"True", "true", "TRUE"}) {
    Preferences::GameWindowState = StoredGame(kBoardText, kPieceText, word);
    w.bIsPuzzleSolved = false;
    w.tmrPulse->SetMode(0);
    ASSERT_TRUE(w.LoadState()) << word;
    EXPECT_TRUE(w.bIsPuzzleSolved) << word;
    // The new-puzzle button glows.
    EXPECT_EQ(w.tmrPulse->Mode(), 2) << word;
  }
  for (const char* word : {"False", "", "yes", "1"}) {
    Preferences::GameWindowState = StoredGame(kBoardText, kPieceText, word);
    w.bIsPuzzleSolved = true;
    ASSERT_TRUE(w.LoadState()) << word;
    EXPECT_FALSE(w.bIsPuzzleSolved) << word;
  }
}

TEST_F(SavedGameTest, RestoredGameWithBothHintsUsedKeepsTheHintButtonOff) {
  Preferences::GameWindowState = StoredGame(WithValue(kBoardText, "ht", "2"), kPieceText, "False");
  Preferences::Save();
  ResetGameState();
  winGame& w = Start();
  EXPECT_EQ(w.pBoardPuzzle->HintCount, 2);
  EXPECT_EQ(w.stHints->Text(), "0");
  EXPECT_FALSE(w.btnHint->Enabled());
  fw::headless::SendKey(w, "h");
  hb.Advance(200);
  EXPECT_EQ(w.pBoardPuzzle->HintCount, 2);
}

TEST_F(SavedGameTest, WideLengthsReadBackLikeNarrowOnes) {
  winGame& w = Start();
  fw::RecordingNotifier notifier;
  for (int width : {1, 2, 4}) {
    SCOPED_TRACE(width);
    Preferences::GameWindowState = StoredGame(kBoardText, kPieceText, "False", width);
    ASSERT_TRUE(w.LoadState());
    ExpectValues(*w.pBoardPuzzle, kBoard);
    ExpectValues(*w.pPiecePuzzle, kPiece);
  }
  // Puzzle texts of 256 bytes or more (a long play-time text here) make the
  // stored game choose width 2 itself, and read back the same.
  const std::string longBoard = WithValue(kBoardText, "tl", std::string(300, '9'));
  const std::string stored = SavedGameData::Encode(longBoard, kPieceText, false);
  EXPECT_EQ(stored[0], '\x02');
  Preferences::GameWindowState = stored;
  ASSERT_TRUE(w.LoadState());
  ExpectValues(*w.pBoardPuzzle, kBoard);
  EXPECT_TRUE(notifier.messages.empty());
}

// A game started from the developer panel with any style it offers is a
// game in progress like any other: it comes back after a quit, not a fresh
// puzzle in its place.
TEST_F(SavedGameTest, AGameMadeInTheDeveloperPanelComesBackAfterAQuit) {
  struct Case {
    const char* name;
    bool secondLayer;
    int32_t style;
  } cases[] = {
      {"first layer, horizontal wipe", false, 0},
      {"first layer, vertical wipe", false, 1},
      {"second layer, horizontal wipe", true, 0},
      {"second layer, vertical wipe", true, 1},
      {"second layer, radial 5", true, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winGame& w = Start();
    fw::PopupMenu* menu = c.secondLayer ? w.popGrad2 : w.popGrad1;
    int32_t row = -1;
    for (int32_t i = 0; i < menu->ListCount(); ++i)
      if (menu->RowTag(i) == c.style) row = i;
    ASSERT_GE(row, 0);
    menu->SetListIndex(row);  // starts a new game from the edited piece
    hb.Advance(1000);
    const PuzzleObject& made = *w.pPiecePuzzle;
    ASSERT_EQ(c.secondLayer ? made.GradientStyle2() : made.GradientStyle1(), c.style);
    ASSERT_FALSE(w.IsPuzzleSolved());
    const std::string board = w.pBoardPuzzle->ToString();
    const std::string piece = w.pPiecePuzzle->ToString();
    Restart();

    winGame& again = Start();
    EXPECT_EQ(again.pPiecePuzzle->ToString(), piece);
    EXPECT_EQ(again.pBoardPuzzle->ToString(), board);
    Restart();
    std::filesystem::remove(PreferencesFile());
  }
}

// The stored game takes exactly the styles the developer panel offers for
// each layer, and the playable-design check agrees.
TEST_F(SavedGameTest, TheStoredGameTakesEveryStyleTheDeveloperPanelOffers) {
  winGame& w = Start();
  w.LoadCreatePanel();
  for (bool secondLayer : {false, true}) {
    fw::PopupMenu* menu = secondLayer ? w.popGrad2 : w.popGrad1;
    const std::string key = secondLayer ? "gr2" : "gr1";
    std::set<int32_t> offered;
    for (int32_t i = 0; i < menu->ListCount(); ++i) offered.insert(menu->RowTag(i));
    ASSERT_EQ(offered.size(), secondLayer ? 10u : 6u);
    for (int32_t style = -2; style <= 60; ++style) {
      SCOPED_TRACE(key + " " + std::to_string(style));
      const std::string value = std::to_string(style);
      const std::string stored =
          StoredGame(WithValue(kBoardText, key, value), WithValue(kPieceText, key, value), "False");
      const bool taken = SavedGameData::Decode(stored).has_value();
      EXPECT_EQ(taken, offered.count(style) == 1);
      EXPECT_EQ(PuzzleCheck::IsLayerStyle(style, secondLayer), taken);
    }
  }
}

// Contrast and hue 0 to 2 are the game's own; one step outside is damage.
TEST_F(SavedGameTest, TheStoredGameTakesContrastAndHueZeroToTwo) {
  for (const std::string key : {"ct", "hu"}) {
    for (int32_t value = -1; value <= 3; ++value) {
      SCOPED_TRACE(key + " " + std::to_string(value));
      const std::string v = std::to_string(value);
      const std::string stored = StoredGame(WithValue(kBoardText, key, v), WithValue(kPieceText, key, v), "False");
      EXPECT_EQ(SavedGameData::Decode(stored).has_value(), value >= 0 && value <= 2);
    }
  }
}

TEST_F(SavedGameTest, DamagedSettingsAreNotApplied) {
  const std::string& fuzzed = kFuzzedPreferences;
  const std::string& tagText = kTagTextPreferences;
  const std::string otherDesign = WithValue(kPieceText, "gr2", "30");
  struct Case {
    const char* name;
    std::string stored;
    size_t messages;  // the key list's report of an unknown width code
  };
  const Case cases[] = {
      {"no key list", "garbage that is no key list", 1},
      {"fuzzed preferences file", fuzzed, 0},
      {"preferences file in tag text", tagText, 0},
      {"cut off in the board", StoredGame(kBoardText, kPieceText, "False").substr(0, 40), 0},
      {"length past the end", std::string("\x04\x0A") + "board_data" + "\xFF\xFF\xFF\xFF" + kBoardText, 0},
      {"piece missing", std::string("\x01") + Entry("board_data", kBoardText) + Entry("solved", "False"), 0},
      {"board missing", std::string("\x01") + Entry("piece_data", kPieceText) + Entry("solved", "False"), 0},
      {"empty puzzle texts", StoredGame("", "", "False"), 0},
      {"board is no key list", StoredGame("nonsense", kPieceText, "False"), 1},
      {"hue 7", StoredGame(WithValue(kBoardText, "hu", "7"), kPieceText, "False"), 0},
      {"hue -1", StoredGame(kBoardText, WithValue(kPieceText, "hu", "-1"), "False"), 0},
      {"style 99", StoredGame(WithValue(kBoardText, "gr1", "99"), WithValue(kPieceText, "gr1", "99"), "False"), 0},
      {"second style 25",
       StoredGame(WithValue(kBoardText, "gr2", "25"), WithValue(kPieceText, "gr2", "25"), "False"), 0},
      {"contrast 3", StoredGame(WithValue(kBoardText, "ct", "3"), WithValue(kPieceText, "ct", "3"), "False"), 0},
      {"first style missing",
       StoredGame(WithoutKey(kBoardText, "gr1"), WithoutKey(kPieceText, "gr1"), "False"), 0},
      {"second style missing",
       StoredGame(WithoutKey(kBoardText, "gr2"), WithoutKey(kPieceText, "gr2"), "False"), 0},
      {"slide at the Int32 limit", StoredGame(WithValue(kBoardText, "slX", "2147483647"), kPieceText, "False"), 0},
      {"three hints used", StoredGame(WithValue(kBoardText, "ht", "3"), kPieceText, "False"), 0},
      {"negative hints", StoredGame(WithValue(kBoardText, "ht", "-1"), kPieceText, "False"), 0},
      {"negative time", StoredGame(WithValue(kBoardText, "tm", "-600"), kPieceText, "False"), 0},
      {"negative distance", StoredGame(WithValue(kBoardText, "ds", "-3"), kPieceText, "False"), 0},
      {"board of another design", StoredGame(kBoardText, otherDesign, "False"), 0},
  };
  winGame& w = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string board = w.pBoardPuzzle->ToString();
    const std::string piece = w.pPiecePuzzle->ToString();
    w.bIsPuzzleSolved = false;
    fw::RecordingNotifier notifier;
    Preferences::GameWindowState = c.stored;
    EXPECT_FALSE(w.LoadState());
    EXPECT_EQ(w.pBoardPuzzle->ToString(), board);
    EXPECT_EQ(w.pPiecePuzzle->ToString(), piece);
    EXPECT_FALSE(w.bIsPuzzleSolved);
    EXPECT_EQ(Preferences::GameWindowState, c.stored);
    ASSERT_EQ(notifier.messages.size(), c.messages);
    if (c.messages == 1) {
      EXPECT_EQ(notifier.messages[0].rfind("Critical err: Input Format unknown: ", 0), 0u);
    }
  }
}

// The whole road: a damaged setting in the preferences file, a start that
// plays a fresh puzzle, a close that replaces the setting, and a start that
// restores that game.
TEST_F(SavedGameTest, DamagedPreferencesStartAFreshPuzzleAndAreReplacedAtClose) {
  const std::string stored[] = {
      "garbage that is no key list",
      StoredGame(WithValue(kBoardText, "hu", "7"), kPieceText, "False"),
      std::string("\x01") + Entry("board_data", kBoardText),
  };
  for (const std::string& damaged : stored) {
    Preferences::GameWindowState = damaged;
    Preferences::Save();
    ResetGameState();
    winGame& w = Start();
    ASSERT_EQ(Preferences::GameWindowState, damaged);
    ASSERT_TRUE(w.pBoardPuzzle && w.pPiecePuzzle);
    EXPECT_TRUE(SavedGameData::IsPlayablePuzzleText(w.pBoardPuzzle->ToString()));
    EXPECT_TRUE(SavedGameData::IsPlayablePuzzleText(w.pPiecePuzzle->ToString()));
    // A board is made from its piece (the start-up step does it once the
    // first puzzle is built; done here so this test stands on its own).
    w.pBoardPuzzle->FromString(w.pPiecePuzzle->ToString());
    const std::string board = w.pBoardPuzzle->ToString();
    w.bIsPuzzleSolved = false;
    Restart();
    winGame& again = Start();
    EXPECT_NE(Preferences::GameWindowState, damaged);
    ASSERT_TRUE(again.LoadState());
    EXPECT_EQ(again.pBoardPuzzle->ToString(), board);
    Restart();
  }
}

TEST_F(SavedGameTest, DamagedPreferencesFilesStartWithoutACrash) {
  for (const std::string* file : {&kFuzzedPreferences, &kTagTextPreferences}) {
    Start();
    Restart();
    ASSERT_TRUE(std::filesystem::exists(PreferencesFile()));
    std::ofstream(PreferencesFile(), std::ios::binary | std::ios::trunc) << *file;
    ResetGameState();
    winGame& w = Start();
    ASSERT_TRUE(w.pBoardPuzzle && w.pPiecePuzzle);
    EXPECT_TRUE(SavedGameData::IsPlayablePuzzleText(w.pBoardPuzzle->ToString()));
    Restart();
  }
}

}  // namespace
