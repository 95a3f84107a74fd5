// New puzzles on the headless backend: what each request leaves on the
// board, the piece, the labels and buttons, whether the slide-in ran and
// for how long, and the requests that must not nest inside a running loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "support/GameWindowFixture.h"
#include "app/ResourceItems.h"
#include "framework/Clock.h"
#include "framework/Notifier.h"
#include "framework/ui/Timer.h"
#include "play/SlideIn.h"
#include "play_test_support.h"
#include "records/LevelManager.h"

namespace {

class NewPuzzleTest : public GameWindowTest {
 protected:
  int FlipSounds() const {
    int n = 0;
    for (const auto& s : hb.SoundsPlayed)
      if (s.File.filename().string().find("FlipPiece") != std::string::npos) ++n;
    return n;
  }
  // Runs a new puzzle and reports the ticks it took.
  int32_t TimedNewPuzzle(winGame& w, const std::string& text) {
    int32_t t0 = fw::Ticks();
    w.NewPuzzle(false, text);
    return fw::Ticks() - t0;
  }
  static std::string LevelText(int index) {
    LevelManager::BuildLevelsDB();
    PuzzleObject p;
    LevelManager::SetFromKey(p, LevelManager::sEntryKey.at(index));
    return p.ToString();
  }
  static std::string Design(const PuzzleObject& p) { return LevelManager::GetKey(p.ToString()); }
};

// A design the game itself gives: first style 0 to 5, second style 0 to 5
// or 20, 30, 40, 50, contrast and hue 0 to 2.
void ExpectPlayable(const PuzzleObject& p) {
  const int32_t gr2 = p.GradientStyle2();
  EXPECT_TRUE(p.GradientStyle1() >= 0 && p.GradientStyle1() <= 5) << p.GradientStyle1();
  EXPECT_TRUE((gr2 >= 0 && gr2 <= 5) || gr2 == 20 || gr2 == 30 || gr2 == 40 || gr2 == 50) << gr2;
  EXPECT_TRUE(p.ContrastMode >= 0 && p.ContrastMode <= 2) << p.ContrastMode;
  EXPECT_TRUE(p.HueShift() >= 0 && p.HueShift() <= 2) << p.HueShift();
}

// What every fresh new puzzle leaves, whatever asked for it.
void ExpectFreshGame(winGame& w) {
  EXPECT_FALSE(w.bIsPuzzleSolved);
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_EQ(w.pBoardPuzzle->GameTime, 0);
  EXPECT_EQ(w.pBoardPuzzle->GameTimeBlockStart, 0);
  EXPECT_EQ(w.pBoardPuzzle->HintCount, 0);
  EXPECT_EQ(w.pBoardPuzzle->DistanceTraveled, 0);
  EXPECT_EQ(w.iMaxHints, 2);
  EXPECT_EQ(w.stHints->Text(), "2");
  EXPECT_EQ(w.stInfo->Text(), "0:00");
  EXPECT_TRUE(w.btnPause->Enabled());
  EXPECT_FALSE(w.bButtonPause_IsPaused);
  EXPECT_TRUE(w.btnHint->Enabled());
  EXPECT_TRUE(w.stInfo->Enabled());
  EXPECT_TRUE(w.stHints->Enabled());
  EXPECT_FALSE(w.isGamePaused());
  EXPECT_EQ(w.iWinPhrase, 0);
  EXPECT_EQ(w.cGameBoard->MouseCursor(), fw::Cursors::HandOpen);
  // The board is the piece's design at other slides and hue.
  EXPECT_EQ(LevelManager::GetKey(w.pBoardPuzzle->ToString()), LevelManager::GetKey(w.pPiecePuzzle->ToString()));
  EXPECT_EQ(w.pBoardPuzzle->CreationDate, w.pPiecePuzzle->CreationDate);
  EXPECT_GE(w.pBoardPuzzle->Width(), 400);
  EXPECT_FALSE(w.pBoardPuzzle->NoHighRes());  // the new board renders at full resolution
  ExpectPlayable(*w.pPiecePuzzle);
  EXPECT_DOUBLE_EQ(w.pBoardPuzzle->InitialDistanceRequired,
                   std::hypot(w.pBoardPuzzle->SlideHorizontal() - w.pPiecePuzzle->SlideHorizontal(),
                              w.pBoardPuzzle->SlideVertical() - w.pPiecePuzzle->SlideVertical()));
}

TEST_F(NewPuzzleTest, StartUpWithoutSavedGameShowsTheFirstLevelWithoutSlide) {
  winGame& w = Start();
  ExpectFreshGame(w);
  EXPECT_EQ(FlipSounds(), 0);
  EXPECT_FALSE(WinGameAccess::DoingAnimation(w));
  LevelManager::BuildLevelsDB();
  ASSERT_FALSE(LevelManager::sEntryKey.empty());
  EXPECT_EQ(Design(*w.pPiecePuzzle), LevelManager::sEntryKey[0]);
  EXPECT_EQ(w.stLevel->Text(), "1 / " + std::to_string(LevelManager::sEntryKey.size()));
}

// One table of requests after start-up: what the piece becomes, the level
// label, and how long the slide ran.
TEST_F(NewPuzzleTest, RequestTable) {
  struct Case {
    const char* name;
    std::string mode;           // Preferences::GameMode before the request
    std::string nextMode;       // a pending game-mode change
    std::string lastLevelKey;   // Preferences::LastLevelKey before
    int textLevel;              // >= 0: the request passes that level's puzzle text
    bool shift;
    // Expected:
    int pieceLevel;             // the piece's level index, -1 = any design
    std::string modeAfter;
    int32_t slideTicks;
  };
  LevelManager::BuildLevelsDB();
  const auto& keys = LevelManager::sEntryKey;
  ASSERT_GT(keys.size(), 6u);
  const std::string notALevel = "5 5 2 T";
  ASSERT_EQ(std::find(keys.begin(), keys.end(), notALevel), keys.end());
  const Case cases[] = {
      {"level mode plays the level of LastLevelKey", "level", "", keys[4], -1, false, 4, "level", 15},
      {"level mode past the last level plays the first", "level", "", notALevel, -1, false, 0, "level", 15},
      {"a passed level text in level mode", "level", "", keys[1], 6, false, 6, "level", 15},
      {"shuffle mode: a random design", "shuffle", "", keys[2], -1, false, -1, "shuffle", 15},
      {"a passed text in shuffle mode", "shuffle", "", keys[2], 5, false, 5, "shuffle", 15},
      {"a pending change to shuffle applies first", "level", "shuffle", keys[3], -1, false, -1, "shuffle", 15},
      {"a pending change to level applies first", "shuffle", "level", keys[3], -1, false, 3, "level", 15},
      {"Shift makes the slide slow", "level", "", keys[2], -1, true, 2, "level", 60},
  };
  winGame& w = Start();
  CloseLaunchInstructions(w);
  // Where each new board starts: drawn afresh every time, not from a seed.
  std::set<std::tuple<int32_t, int32_t, int32_t>> boardStarts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Preferences::GameMode = c.mode;
    WinGameAccess::sNextGameMode(w) = c.nextMode;
    Preferences::LastLevelKey = c.lastLevelKey;
    WinGameAccess::LastLevelWonKey(w) = "2 2 0 F";
    hb.SetModifiers(fw::Modifiers{.Shift = c.shift});
    w.pBoardPuzzle->SetNoHighRes(true);  // as a drag on the last board leaves it
    int sounds = FlipSounds();
    int frames = hb.FrameCount(w);
    int32_t ticks = TimedNewPuzzle(w, c.textLevel >= 0 ? LevelText(c.textLevel) : "");
    hb.SetModifiers({});
    hb.Advance(20);

    EXPECT_EQ(Preferences::GameMode, c.modeAfter);
    EXPECT_EQ(WinGameAccess::sNextGameMode(w), "");
    EXPECT_EQ(WinGameAccess::LastLevelWonKey(w), "");
    if (c.pieceLevel >= 0) {
      EXPECT_EQ(Design(*w.pPiecePuzzle), keys[c.pieceLevel]);
      EXPECT_EQ(w.stLevel->Text(), std::to_string(c.pieceLevel + 1) + " / " + std::to_string(keys.size()));
    }
    // A passed text in level mode becomes the level to play; in shuffle
    // mode LastLevelKey stays.
    if (c.textLevel >= 0) {
      EXPECT_EQ(Preferences::LastLevelKey, c.modeAfter == "level" ? keys[c.textLevel] : c.lastLevelKey);
    }
    ExpectFreshGame(w);
    const int32_t h = w.pBoardPuzzle->SlideHorizontal(), v = w.pBoardPuzzle->SlideVertical();
    EXPECT_TRUE(h >= 0 && h <= 100 && v >= 0 && v <= 100) << h << ", " << v;
    boardStarts.insert({h, v, w.pBoardPuzzle->HueShift()});
    EXPECT_EQ(FlipSounds(), sounds + 1);
    // The slide lasts its ticks (each presented frame and each pass of the
    // loop move the test clock by one tick) and shows several frames.
    EXPECT_GE(ticks, c.slideTicks);
    EXPECT_LE(ticks, c.slideTicks + 4);
    EXPECT_GE(hb.FrameCount(w) - frames, c.slideTicks / 2 - 1);
    EXPECT_FALSE(w.bAnimating);
    EXPECT_EQ(w.AnimationLoopsRunning(), 0);
  }
  EXPECT_GT(boardStarts.size(), 1u) << "every new board started at the same slides and hue";
}

TEST_F(NewPuzzleTest, BoardSizeBelowTheSmallestGrowsAndALargerOneStays) {
  winGame& w = Start();
  w.pBoardPuzzle->SetWidth(300);
  w.pBoardPuzzle->SetHeight(300);
  w.NewPuzzle(false, "");
  EXPECT_EQ(w.pBoardPuzzle->Width(), 400);
  w.pBoardPuzzle->SetWidth(800);
  w.pBoardPuzzle->SetHeight(800);
  w.NewPuzzle(false, "");
  EXPECT_EQ(w.pBoardPuzzle->Width(), 800);
}

TEST_F(NewPuzzleTest, StopsMoveTimersAndClockButKeepsTheirQueues) {
  winGame& w = Start();
  w.tmrMouseMove->SetMode(2);
  w.tmrMouseWheel->SetMode(1);
  w.tmrKeyboardScroller->SetMode(2);
  w.tmrGameClock->SetMode(2);
  w.QueueDeltaX = 3;
  w.iKeyboardScrollerY = -2;
  w.NewPuzzle(false, "");
  EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
  EXPECT_EQ(w.tmrMouseWheel->Mode(), 0);
  EXPECT_EQ(w.tmrKeyboardScroller->Mode(), 0);
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_EQ(w.QueueDeltaX, 3);
  EXPECT_EQ(w.iKeyboardScrollerY, -2);
}

TEST_F(NewPuzzleTest, WhileTheLevelListIsShownTheRequestWaitsForIt) {
  winGame& w = Start();
  w.cLevelsContainer->SetVisible(true);
  std::string piece = w.pPiecePuzzle->ToString();
  std::string text = LevelText(3);
  WinGameAccess::sNextGameMode(w) = "level";
  WinGameAccess::LastLevelWonKey(w) = "3 3 1 F";
  w.tmrGameClock->SetMode(2);
  w.cGameTypeLevels->SetIsSelected(false);
  int sounds = FlipSounds();
  int32_t ticks = TimedNewPuzzle(w, text);

  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(FlipSounds(), sounds);
  EXPECT_TRUE(w.bNewPuzzleWhenScoreAnimDone);
  EXPECT_EQ(WinGameAccess::sNewPuzzleData(w), text);
  EXPECT_EQ(w.pPiecePuzzle->ToString(), piece);
  EXPECT_EQ(WinGameAccess::LastLevelWonKey(w), "");
  EXPECT_EQ(WinGameAccess::sNextGameMode(w), "");
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_FALSE(w.stLevel->VisibleSetting());
  EXPECT_FALSE(w.cLevelIcon->VisibleSetting());

  // The list slides away (20 ticks); the deferred call runs 100 ms later.
  hb.Advance(20 * 1000 / 60 + 10);
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  EXPECT_FALSE(w.bNewPuzzleWhenScoreAnimDone);
  EXPECT_EQ(w.tmrNewPuzzle->Mode(), 1);
  hb.Advance(200);
  EXPECT_EQ(Design(*w.pPiecePuzzle), LevelManager::sEntryKey[3]);
  EXPECT_EQ(WinGameAccess::sNewPuzzleData(w), "");
  EXPECT_EQ(FlipSounds(), sounds + 1);
  ExpectFreshGame(w);
}

// Every frame of the slide outlines the board in white and the piece in
// grey 0xBFBFBF, one point wide, at both multiples.
TEST_F(NewPuzzleTest, SlideInFramesOutlineTheBoardWhiteAndThePieceGrey) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE("multiple " + std::to_string(rm));
    hb.SetRetinaMultiple(rm);
    winGame& w = Start();
    CloseLaunchInstructions(w);
    hb.Advance(50);
    hb.KeepFrames = true;
    const size_t first = hb.AllFrames(w).size();
    w.NewPuzzle(false, LevelText(2));
    const auto frames = hb.AllFrames(w);
    hb.KeepFrames = false;
    ASSERT_GT(frames.size(), first + 2);
    const fw::PicturePtr& frame = frames[first + 1];  // an early frame of the slide
    for (const auto& [canvas, colour] : {std::pair<fw::Control*, uint32_t>{w.cGameBoard, 0xFFFFFFu},
                                         std::pair<fw::Control*, uint32_t>{w.cCurrentPiece, 0xBFBFBFu}}) {
      SCOPED_TRACE(canvas->Name());
      const fw::Rect b = canvas->Bounds();
      const int L = b.Left * rm, T = b.Top * rm, R = (b.Left + b.Width) * rm - 1, B = (b.Top + b.Height) * rm - 1;
      const int midX = (L + R) / 2, midY = (T + B) / 2;
      auto at = [&](int x, int y) { return frame->Surface().Pixel(x, y) & 0xFFFFFF; };
      for (int i = 0; i < rm; ++i) {
        EXPECT_EQ(at(L + i, midY), colour);
        EXPECT_EQ(at(R - i, midY), colour);
        EXPECT_EQ(at(midX, T + i), colour);
        EXPECT_EQ(at(midX, B - i), colour);
      }
    }
    Restart();
  }
}

// The overlay zooms away (20 ticks) first, then the slide runs.
TEST_F(NewPuzzleTest, WhileTheInstructionsAreOpenTheyCloseBeforeTheSlide) {
  winGame& w = Start();
  ASSERT_TRUE(w.cInstructions->Visible());  // shown at the first start
  int sounds = FlipSounds();
  int32_t ticks = TimedNewPuzzle(w, "");
  EXPECT_FALSE(w.cInstructions->Visible());
  EXPECT_GE(ticks, 20 + 15);
  EXPECT_LE(ticks, 20 + 15 + 8);  // the plain zoom, not the slow one
  EXPECT_FALSE(w.bAnimating);
  EXPECT_EQ(FlipSounds(), sounds + 1);
  ExpectFreshGame(w);
}

// Damaged records: an unreadable text, styles and hue out of range, an
// empty level list. Each gives a playable random puzzle.
TEST_F(NewPuzzleTest, DamagedInputGivesAPlayableRandomPuzzle) {
  winGame& w = Start();
  PuzzleObject bad;
  bad.SetGradientStyle1(99);
  std::string badStyle = bad.ToString();
  PuzzleObject badHue;
  badHue.SetHueShift(-7);
  std::string badHueText = badHue.ToString();
  PuzzleObject badStyle2;
  badStyle2.SetGradientStyle2(21);
  PuzzleObject badContrast;
  badContrast.ContrastMode = 3;
  // Just past the top of the range: hue 3, and for the first layer a style
  // only the second layer takes.
  PuzzleObject hueAbove;
  hueAbove.SetHueShift(3);
  PuzzleObject secondLayerStyleFirst;
  secondLayerStyleFirst.SetGradientStyle1(20);
  for (const std::string& text :
       {std::string("not a puzzle"), std::string("\x01\x02\x03", 3), badStyle, badHueText, badStyle2.ToString(),
        badContrast.ToString(), hueAbove.ToString(), secondLayerStyleFirst.ToString()}) {
    w.NewPuzzle(false, text);
    ExpectPlayable(*w.pPiecePuzzle);
    ExpectPlayable(*w.pBoardPuzzle);
    ASSERT_NE(w.pBoardPuzzle->Image(), nullptr);
    ExpectFreshGame(w);
  }
}

TEST_F(NewPuzzleTest, EmptyLevelListShowsItsMessageAndPlaysARandomPuzzle) {
  winGame& w = Start();
  Preferences::GameMode = "level";
  LevelManager::BuildLevelsDB();
  LevelManager::sEntryKey.clear();
  fw::RecordingNotifier notes;
  w.NewPuzzle(false, "");
  ASSERT_EQ(notes.messages.size(), 1u);
  EXPECT_EQ(notes.messages[0], "EntryList null? Please report this to the developer.");
  EXPECT_EQ(notes.beeps, 1);
  EXPECT_EQ(w.stLevel->Text(), "??");
  ExpectFreshGame(w);
}

// A new puzzle asked for from inside the slide-in (the menu item, a key or
// a timer handled by the loop) starts after it, never inside it: the board
// ends with the pictures and values of the last puzzle asked for.
TEST_F(NewPuzzleTest, RequestDuringSlideInIsDeferredNotNested) {
  winGame& w = Start();
  CloseLaunchInstructions(w);
  std::string second = LevelText(5);
  int maxLoops = 0;
  int requests = 0;
  StepTimer t;
  t.step = [&] {
    maxLoops = std::max(maxLoops, w.AnimationLoopsRunning());
    if (w.AnimationLoopsRunning() > 0 && requests == 0) {
      ++requests;
      w.NewPuzzle(false, second);
      maxLoops = std::max(maxLoops, w.AnimationLoopsRunning());
    }
  };
  t.SetPeriod(50);
  t.SetMode(2);
  int sounds = FlipSounds();
  int32_t ticks = TimedNewPuzzle(w, LevelText(2));
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(maxLoops, 1);
  EXPECT_LE(ticks, 19);
  EXPECT_EQ(FlipSounds(), sounds + 1);
  EXPECT_EQ(Design(*w.pPiecePuzzle), LevelManager::sEntryKey[2]);

  hb.Advance(500);
  t.SetMode(0);
  EXPECT_EQ(FlipSounds(), sounds + 2);
  EXPECT_EQ(Design(*w.pPiecePuzzle), LevelManager::sEntryKey[5]);
  EXPECT_EQ(Design(*w.pBoardPuzzle), LevelManager::sEntryKey[5]);
  ExpectFreshGame(w);
  // The board on screen is the board puzzle's picture.
  hb.RunPending();
  EXPECT_TRUE(FrameShowsBoard(hb.LastFrame(w), w));
}

// The animation tail clears bAnimating while the slide runs: the loop goes
// on for its whole length and the guard stays up.
TEST_F(NewPuzzleTest, AnimationTailDuringSlideInNeitherEndsItNorLetsInputIn) {
  winGame& w = Start();
  w.bAnimating = true;
  w.tmrAnimDone->SetMode(1);  // clears bAnimating 100 ms from now
  bool sawTailCleared = false;
  bool guardDroppedInLoop = false;
  StepTimer t;
  t.step = [&] {
    if (w.AnimationLoopsRunning() == 0) return;
    if (!w.bAnimating) sawTailCleared = true;
    if (!WinGameAccess::DoingAnimation(w)) guardDroppedInLoop = true;
  };
  t.SetPeriod(16);
  t.SetMode(2);
  hb.SetModifiers(fw::Modifiers{.Shift = true});
  int32_t ticks = TimedNewPuzzle(w, "");
  hb.SetModifiers({});
  t.SetMode(0);
  EXPECT_TRUE(sawTailCleared);
  EXPECT_FALSE(guardDroppedInLoop);
  EXPECT_GE(ticks, 60);
}

TEST(SlideInArithmetic, ProgressAndPositions) {
  EXPECT_EQ(SlideIn::Duration(false), 15);
  EXPECT_EQ(SlideIn::Duration(true), 60);
  EXPECT_DOUBLE_EQ(SlideIn::Progress(115, 100, 15), 1.0);
  EXPECT_DOUBLE_EQ(SlideIn::Progress(115, 110, 15), 5.0 / 15);
  EXPECT_DOUBLE_EQ(SlideIn::Progress(115, 115, 15), 0.0);
  EXPECT_DOUBLE_EQ(SlideIn::Progress(115, 130, 15), 0.0);
  EXPECT_DOUBLE_EQ(SlideIn::Progress(115, 90, 15), 1.0);  // a clock that stepped back never overshoots
  EXPECT_EQ(SlideIn::NewPictureLeft(400, 1.0), 400);
  EXPECT_EQ(SlideIn::NewPictureLeft(400, 5.0 / 15), 133);
  EXPECT_EQ(SlideIn::NewPictureLeft(400, 0.0), 0);
}

}  // namespace
