// What a solve shows and keeps: the win phrase drawn from its whole range,
// the rating the solve records against the level's average time, and the
// solved level's own stars on the rating row of the board.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "play/PlayFixture.h"
#include "support/DeviceSurface.h"
#include "records/AchievementManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"

namespace {

// A drawing context of W x H points at a retina multiple, and its bright
// pixels.
class Surface : public test_support::DeviceSurface {
 public:
  using DeviceSurface::DeviceSurface;
  // Device pixels of the rectangle (points) whose channels are all 235 or more.
  std::set<std::pair<int, int>> Bright(int left, int top, int right, int bottom) {
    std::set<std::pair<int, int>> out;
    for (int y = top * rm_; y < bottom * rm_; ++y) {
      for (int x = left * rm_; x < right * rm_; ++x) {
        const uint32_t p = Pixel(x, y);
        if (((p >> 16) & 255) >= 235 && ((p >> 8) & 255) >= 235 && (p & 255) >= 235) out.insert({x, y});
      }
    }
    return out;
  }
};

class WinScreenTest : public PlayTest {
 protected:
  // Board and piece on the design of a level, matching.
  static std::string PlaceLevel(winGame& w, size_t level) {
    LevelManager::BuildLevelsDB();
    EXPECT_GT(LevelManager::sEntryKey.size(), level);
    const std::string key = LevelManager::sEntryKey[level];
    for (PuzzleObject* p : {w.pPiecePuzzle.get(), w.pBoardPuzzle.get()}) {
      LevelManager::SetFromKey(*p, key);
      p->SetSlideHorizontal(37);
      p->SetSlideVertical(64);
      p->SetHueShift(2);
    }
    return key;
  }
};

TEST_F(WinScreenTest, WinPhraseIsDrawnFromOneToThreeForAHighscoreAndOneToSevenOtherwise) {
  winGame& w = StartGame();
  w.tmrGameClock->SetMode(0);
  w.pBoardPuzzle->GameTime = 600;
  w.bIsPuzzleSolved = true;
  Surface s(400, 400, 1);
  for (bool highscore : {true, false}) {
    SCOPED_TRACE(highscore);
    w.IsHighscore = highscore;
    std::set<int32_t> drawn;
    for (int i = 0; i < 300; ++i) {
      w.iWinPhrase = 0;
      w.DrawGameBoard(&s.g(), false);
      drawn.insert(w.iWinPhrase);
    }
    EXPECT_EQ(drawn, highscore ? (std::set<int32_t>{1, 2, 3}) : (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  }
}

// Solved with a time against the level's average a (whole seconds): under
// a - 2 three stars, over a + 2 one, two between; the rating row of the
// solved board shows these stars, at both multiples.
TEST_F(WinScreenTest, LevelSolveRecordsItsRatingAndTheBoardShowsThoseStars) {
  const struct {
    int secondsFromAverage;
    int32_t stars;
    const char* text;
  } cases[] = {
      {-6, 3, "\u2605 \u2605 \u2605"}, {-3, 3, "\u2605 \u2605 \u2605"}, {-2, 2, "\u2605 \u2605 \u2606"},
      {0, 2, "\u2605 \u2605 \u2606"},  {2, 2, "\u2605 \u2605 \u2606"},  {3, 1, "\u2605 \u2606 \u2606"},
  };
  winGame& w = StartGame();
  Preferences::GameMode = "level";
  size_t level = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondsFromAverage);
    w.bIsPuzzleSolved = false;
    RunClock(w);
    const std::string key = PlaceLevel(w, level++);
    const int32_t average = LevelManager::GetAverageTime(key) / 60;
    ASSERT_GT(average, 10);
    w.pBoardPuzzle->GameTime = (average + c.secondsFromAverage) * 60 + 30;
    w.CheckForSolvedNow();
    ASSERT_TRUE(w.IsPuzzleSolved());
    EXPECT_EQ(AchievementManager::GetRating(key), c.stars);

    for (int rm : {1, 2}) {
      SCOPED_TRACE(rm);
      Surface board(400, 400, rm);
      w.DrawGameBoard(&board.g(), false);
      // The star text as the row sets it: Helvetica at (W + H) x 0.033,
      // from the centre line, on the baseline 10 points below the middle
      // plus the ascent.
      Surface ref(400, 400, rm);
      fw::Graphics& g = ref.g();
      g.ForeColor = 0x000000;
      g.FillRect(0, 0, 400, 400);
      g.TextFont = "Helvetica";
      g.TextSize = 800 * 0.033;
      g.AntiAlias = true;
      g.ForeColor = 0xFFFFFF;
      const int32_t y1 = fw::Int(200 + g.TextAscent() + 10.0 / rm);
      g.DrawString(c.text, 200, y1);
      const int top = fw::Int(y1 - g.TextAscent()) - 1, bottom = fw::Int(y1 + g.TextHeight() - g.TextAscent()) + 1;
      const auto want = ref.Bright(200, top, 398, bottom);
      ASSERT_GT(want.size(), 50u);
      const auto got = board.Bright(200, top, 398, bottom);
      int diff = 0;
      for (auto& q : got) diff += !want.count(q);
      for (auto& q : want) diff += !got.count(q);
      // Edge pixels of the glyphs may fall either side of the threshold
      // over the veiled board; another star text differs by a whole star.
      EXPECT_LE(diff, int(want.size() / 25)) << got.size() << " " << want.size();
    }
  }
}

// A paused or solved board is drawn once and then copied: every copy covers
// the whole board, at both multiples.
TEST_F(WinScreenTest, PausedAndSolvedBoardCopiesCoverTheWholeBoard) {
  constexpr uint32_t kUncovered = 0xFF00FF;
  winGame& w = StartGame();
  for (bool solved : {false, true}) {
    SCOPED_TRACE(solved);
    w.tmrGameClock->SetMode(0);
    w.pBoardPuzzle->GameTime = 600;
    w.bIsPuzzleSolved = solved;
    w.iWinPhrase = 1;
    for (int rm : {1, 2}) {
      SCOPED_TRACE(rm);
      Surface first(400, 400, rm);
      w.DrawGameBoard(&first.g(), false);
      Surface copy(400, 400, rm);
      copy.g().ForeColor = kUncovered;
      copy.g().FillRect(0, 0, 400, 400);
      w.DrawGameBoard(&copy.g(), false);
      const auto pixels = copy.Pixels();
      EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) == kUncovered; }),
                0);
      EXPECT_TRUE(pixels == first.Pixels());
    }
  }
}

}  // namespace
