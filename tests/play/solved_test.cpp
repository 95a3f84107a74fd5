// The solved test and the solve: the comparison's edge cases, a full solve
// in level mode and in shuffle mode with each effect, and a game that is
// solved once until the next puzzle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "play/PlayFixture.h"
#include "play/SlideMath.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"

namespace {

using SolvedTest = PlayTest;

TEST_F(SolvedTest, TestComparesTheDisplayedSlidesWithinOneAndTheHue) {
  struct Case {
    const char* name;
    int32_t boardH, boardV, boardHue, pieceH, pieceV, pieceHue;
    bool solved;
  } cases[] = {
      {"within one unit", 30, 70, 2, 31, 69, 2, true},
      {"exactly equal", 5, 6, 0, 5, 6, 0, true},
      {"two units off", 30, 70, 0, 32, 70, 0, false},
      {"99 against 0 does not wrap", 99, 50, 0, 0, 50, 0, false},
      {"0 against 99 does not wrap", 40, 0, 0, 40, 99, 0, false},
      {"raw 100 shows as 0", 100, 50, 1, 0, 50, 1, true},
      {"raw -100 shows as 0", -100, 50, 1, 0, 50, 1, true},
      {"raw -1 shows as 99", 0, -1, 0, 0, 99, 0, true},
      {"raw 230 against 31", 230, 10, 0, 31, 10, 0, true},
      {"equal slides, another hue", 40, 40, 0, 40, 40, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winGame& w = StartGame();
    Preferences::GameMode = "shuffle";
    SetBoard(w, c.boardH, c.boardV, c.boardHue);
    SetPiece(w, c.pieceH, c.pieceV, c.pieceHue);
    const size_t scoresBefore = HighscoreManager::Score.size();
    w.CheckForSolvedNow();
    EXPECT_EQ(w.bIsPuzzleSolved, c.solved);
    EXPECT_EQ(w.IsPuzzleSolved(), c.solved);
    EXPECT_EQ(Solves(w), c.solved ? 1 : 0);
    EXPECT_EQ(HighscoreManager::Score.size(), scoresBefore + (c.solved ? 1 : 0));
    if (c.solved) {
      // The board lands exactly on the piece's raw values.
      EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), c.pieceH);
      EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), c.pieceV);
    } else {
      EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), c.boardH);
      EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), c.boardV);
      EXPECT_EQ(w.tmrGameClock->Mode(), 2);
      EXPECT_TRUE(hb.SoundsPlayed.empty());
    }
    Restart();
  }
}

TEST(SlideMath, DisplayedSlidesMatchIsSymmetricAndBoundedByOne) {
  for (int a = 0; a < 100; a += 7) {
    for (int d = -3; d <= 3; ++d) {
      const int b = a + d;
      if (b < 0 || b > 99) continue;
      EXPECT_EQ(slide_math::DisplayedSlidesMatch(a, 50, 1, b, 50, 1), std::abs(d) <= 1);
      EXPECT_EQ(slide_math::DisplayedSlidesMatch(50, a, 1, 50, b, 1), std::abs(d) <= 1);
    }
  }
}

TEST_F(SolvedTest, SolveInLevelModeStopsTheClockSnapsScoresRatesAndAdvances) {
  winGame& w = StartGame();
  Preferences::GameMode = "level";
  Preferences::SoundVolume = 37;
  PlaceLevel(w, 0, -3, 101);  // displayed 34 and 65: one wheel step from the target
  const std::string levelKey = LevelManager::sEntryKey[0];
  w.pBoardPuzzle->GameTime = 600;

  // The wheel moves the board onto the target; a second later the test.
  fw::headless::SendWheel(w, WinX(w, 100), WinY(w, 100), 2, 0);
  hb.Advance(100);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 36);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 165);
  EXPECT_FALSE(w.IsPuzzleSolved());
  hb.Advance(999);
  EXPECT_FALSE(w.IsPuzzleSolved());
  const int32_t ticksAtSolve = fw::Ticks();
  hb.Advance(1);
  ASSERT_TRUE(w.IsPuzzleSolved());

  // The clock stopped with the running block closed into the game time.
  EXPECT_EQ(w.tmrGameClock->Mode(), 0);
  EXPECT_EQ(w.pBoardPuzzle->GameTimeBlockStart, 0);
  EXPECT_GE(w.pBoardPuzzle->GameTime, 600 + 60);
  EXPECT_LE(w.pBoardPuzzle->GameTime, 600 + ticksAtSolve);
  // Snapped onto the raw target values.
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 37);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 64);
  // Moves stopped, controls disabled, the standard cursor.
  EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
  EXPECT_EQ(w.tmrMouseWheel->Mode(), 0);
  EXPECT_FALSE(w.btnHint->Enabled());
  EXPECT_FALSE(w.btnPause->Enabled());
  EXPECT_FALSE(w.stInfo->Enabled());
  EXPECT_FALSE(w.stHints->Enabled());
  EXPECT_EQ(w.cGameBoard->MouseCursor(), fw::Cursors::Standard);
  // The win sound at the player's volume.
  ASSERT_EQ(hb.SoundsPlayed.size(), 1u);
  EXPECT_EQ(hb.SoundsPlayed[0].File.filename(), "LevelUp.mp3");
  EXPECT_EQ(hb.SoundsPlayed[0].Volume, 37);
  // Scored under "-" with the snapped board, the level recorded and rated.
  ASSERT_EQ(HighscoreManager::Score.size(), 1u);
  EXPECT_EQ(HighscoreManager::ScoreName[0], "-");
  EXPECT_EQ(HighscoreManager::ScoreData[0], w.pBoardPuzzle->ToString());
  EXPECT_EQ(HighscoreManager::Score[0], w.pBoardPuzzle->GameTime);
  ASSERT_EQ(AchievementManager::sKey.size(), 1u);
  EXPECT_EQ(AchievementManager::sKey[0], levelKey);
  EXPECT_GE(AchievementManager::GetRating(levelKey), 0);
  EXPECT_TRUE(w.IsHighscore);  // from never solved to a rating
  // The next level is the one to play, and the solved one is remembered.
  EXPECT_EQ(WinGameAccess::LastLevelWonKey(w), levelKey);
  EXPECT_EQ(Preferences::LastLevelKey, LevelManager::sEntryKey[1]);
  // The animations run: the frame pulse and the new-game glow.
  EXPECT_EQ(w.tmrSolvedAnimation->Mode(), 2);
  EXPECT_EQ(w.tmrPulse->Mode(), 2);
  EXPECT_EQ(w.iPulseCount, 0);
  EXPECT_EQ(w.dSolvePulse, 1.0);
  EXPECT_EQ(Solves(w), 1);
}

TEST_F(SolvedTest, SolvingALevelAgainMoreSlowlyIsNoHighscore) {
  winGame& w = StartGame();
  Preferences::GameMode = "level";
  PlaceLevel(w, 2, 0, 0);
  w.pBoardPuzzle->GameTime = 300;
  w.CheckForSolvedNow();
  ASSERT_TRUE(w.IsPuzzleSolved());
  EXPECT_TRUE(w.IsHighscore);
  const std::string firstGame = AchievementManager::GetGameData(LevelManager::sEntryKey[2]);

  // The next puzzle of the same level, solved far more slowly.
  w.bIsPuzzleSolved = false;
  RunClock(w);
  PlaceLevel(w, 2, 0, 0);
  w.pBoardPuzzle->GameTime = 60 * 60 * 60;
  w.CheckForSolvedNow();
  ASSERT_TRUE(w.IsPuzzleSolved());
  EXPECT_FALSE(w.IsHighscore);
  EXPECT_EQ(HighscoreManager::Score.size(), 2u);
  EXPECT_EQ(AchievementManager::GetGameData(LevelManager::sEntryKey[2]), firstGame);
  EXPECT_EQ(Preferences::LastLevelKey, LevelManager::sEntryKey[3]);
}

TEST_F(SolvedTest, SolvingTheLastLevelMakesARandomDesignTheNextOne) {
  winGame& w = StartGame();
  Preferences::GameMode = "level";
  LevelManager::BuildLevelsDB();
  const size_t last = LevelManager::sEntryKey.size() - 1;
  PlaceLevel(w, last, 1, -1);
  w.CheckForSolvedNow();
  ASSERT_TRUE(w.IsPuzzleSolved());
  EXPECT_EQ(WinGameAccess::LastLevelWonKey(w), LevelManager::sEntryKey[last]);
  // Past the end of the list: a random design's key.
  EXPECT_EQ(LevelManager::iLastPosition, static_cast<int32_t>(last + 1));
  EXPECT_EQ(std::count(Preferences::LastLevelKey.begin(), Preferences::LastLevelKey.end(), ' '), 3);
}

TEST_F(SolvedTest, SolveInShuffleModeScoresButRecordsNoLevelAndKeepsTheNextLevel) {
  winGame& w = StartGame();
  Preferences::GameMode = "shuffle";
  Preferences::LastLevelKey = "1 2 3 F";
  PlaceLevel(w, 0, 0, 1);
  w.IsHighscore = true;  // from an earlier solve
  w.CheckForSolvedNow();
  ASSERT_TRUE(w.IsPuzzleSolved());
  EXPECT_EQ(WinGameAccess::LastLevelWonKey(w), "");
  EXPECT_EQ(Preferences::LastLevelKey, "1 2 3 F");
  ASSERT_EQ(HighscoreManager::Score.size(), 1u);
  EXPECT_EQ(HighscoreManager::ScoreName[0], "-");
  EXPECT_TRUE(AchievementManager::sKey.empty());
  EXPECT_FALSE(w.IsHighscore);
  EXPECT_EQ(w.tmrSolvedAnimation->Mode(), 2);
}

TEST_F(SolvedTest, AGameIsSolvedOnceUntilTheNextPuzzle) {
  winGame& w = StartGame();
  Preferences::GameMode = "level";
  PlaceLevel(w, 0, 0, 0);
  // The pointer rests on the board with the button down: the poll re-arms
  // the test every 200 ms, before and after the solve.
  PressBoard(w, 100, 100);
  hb.Advance(25 + 100 + 200);
  EXPECT_EQ(Armings(w), 1);
  hb.Advance(1000);
  ASSERT_TRUE(w.IsPuzzleSolved());
  EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
  const std::string nextLevel = Preferences::LastLevelKey;
  EXPECT_EQ(nextLevel, LevelManager::sEntryKey[1]);

  // Tests that run again on the solved board change nothing.
  w.CheckForSolved();
  hb.Advance(1000);
  w.CheckForSolvedNow();
  w.tmrCheckForSolved_Action();
  EXPECT_TRUE(w.IsPuzzleSolved());
  EXPECT_EQ(Solves(w), 1);
  EXPECT_EQ(HighscoreManager::Score.size(), 1u);
  EXPECT_EQ(hb.SoundsPlayed.size(), 1u);
  EXPECT_EQ(Preferences::LastLevelKey, nextLevel);
  EXPECT_EQ(AchievementManager::sKey.size(), 1u);

  // The next puzzle (its flag cleared) can be solved again.
  w.bIsPuzzleSolved = false;
  RunClock(w);
  PlaceLevel(w, 1, 0, 0);
  w.CheckForSolvedNow();
  EXPECT_EQ(Solves(w), 2);
  EXPECT_EQ(Preferences::LastLevelKey, LevelManager::sEntryKey[2]);
}

TEST_F(SolvedTest, MovesThatArriveAfterTheSolveNeverChangeTheSnappedBoard) {
  winGame& w = StartGame();
  Preferences::GameMode = "shuffle";
  PlaceLevel(w, 0, 1, 0);
  // Queued before the solve: wheel steps and arrow keys.
  w.QueueDeltaX = 5;
  w.iKeyboardScrollerY = -3;
  w.tmrKeyboardScroller->SetMode(2);
  w.CheckForSolvedNow();
  ASSERT_TRUE(w.IsPuzzleSolved());
  ASSERT_EQ(w.pBoardPuzzle->SlideHorizontal(), 37);

  // A wheel shot whose clock start let the solve run first, a poll of a
  // press that the solve ended, the arrow-key timer, new wheel events and
  // presses.
  w.tmrMouseWheel_Action();
  w.tmrMouseMove_Action();
  hb.Advance(75 * 12);
  EXPECT_TRUE(w.Event_MouseWheel(0, 0, 4, 4));
  PressBoard(w, 50, 50);
  PointAt(w, 300, 300);
  hb.Advance(500);
  Release();
  hb.Advance(500);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 37);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 64);
  EXPECT_EQ(w.pBoardPuzzle->HueShift(), 2);
  EXPECT_EQ(w.tmrKeyboardScroller->Mode(), 0);
  EXPECT_EQ(Solves(w), 1);
}

// A fresh puzzle whose clock has not started: the first move fades the
// board in, and the event loop runs during that fade.
void StopClock(winGame& w) {
  w.tmrGameClock->SetMode(0);
  w.pBoardPuzzle->GameTime = 0;
  w.pBoardPuzzle->GameTimeBlockStart = 0;
  ASSERT_FALSE(w.isGamePaused());
}

TEST_F(SolvedTest, AWheelShotWhoseClockFadeLetsTheSolveRunKeepsTheSnappedBoard) {
  winGame& w = StartGame();
  Preferences::GameMode = "shuffle";
  PlaceLevel(w, 0, 1, 0);  // one unit off: solved at the next test
  StopClock(w);
  w.CheckForSolved();       // the test fires at 1000 ms
  hb.Advance(800);
  fw::headless::SendWheel(w, WinX(w, 100), WinY(w, 100), 5, 0);  // the shot at 900 ms
  hb.Advance(1000);
  ASSERT_TRUE(w.IsPuzzleSolved());
  EXPECT_EQ(Solves(w), 1);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 37);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 64);
  EXPECT_EQ(w.QueueDeltaX, 5);  // never applied
  EXPECT_EQ(w.pBoardPuzzle->DistanceTraveled, 0);
  EXPECT_EQ(HighscoreManager::Score.size(), 1u);
}

TEST_F(SolvedTest, ADragPollWhoseClockFadeLetsTheSolveRunKeepsTheSnappedBoard) {
  winGame& w = StartGame();
  Preferences::GameMode = "shuffle";
  PlaceLevel(w, 0, 0, -1);
  StopClock(w);
  w.CheckForSolved();  // the test fires at 1000 ms
  hb.Advance(900);
  PressBoard(w, 100, 100);
  PointAt(w, 300, 250);  // dragged before the first poll, at 925 ms
  hb.Advance(1000);
  ASSERT_TRUE(w.IsPuzzleSolved());
  EXPECT_EQ(Solves(w), 1);
  EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 37);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 64);
  Release();
  hb.Advance(3000);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 37);
  EXPECT_EQ(Solves(w), 1);
  EXPECT_EQ(HighscoreManager::Score.size(), 1u);
}

TEST_F(SolvedTest, InputAndTestsDuringTheSolvesFadeChangeNothing) {
  winGame& w = StartGame();
  Preferences::GameMode = "level";
  PlaceLevel(w, 0, 0, 1);
  w.CheckForSolved();  // the solve at 1000 ms, its fade until about 1250 ms
  bool ranDuringFade = false;
  fw::Timer hands;
  hands.SetPeriod(1100);
  hands.Action = [&] {
    ranDuringFade = w.IsPuzzleSolved() && w.tmrSolvedAnimation->Mode() == 0;
    fw::headless::SendWheel(w, WinX(w, 100), WinY(w, 100), 7, 7);
    fw::headless::SendKey(w, "\x1C");
    fw::headless::SendKey(w, " ");
    PressBoard(w, 100, 100);
    PointAt(w, 250, 250);
    w.CheckForSolved();
  };
  hands.SetMode(1);
  hb.Advance(1500);
  ASSERT_TRUE(ranDuringFade);
  hb.Advance(400);
  Release();
  hb.Advance(3000);
  EXPECT_TRUE(w.IsPuzzleSolved());
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 37);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 64);
  EXPECT_EQ(w.pBoardPuzzle->HueShift(), 2);
  EXPECT_EQ(Solves(w), 1);
  EXPECT_EQ(HighscoreManager::Score.size(), 1u);
  EXPECT_EQ(AchievementManager::sKey.size(), 1u);
  EXPECT_EQ(Preferences::LastLevelKey, LevelManager::sEntryKey[1]);
  EXPECT_EQ(hb.SoundsPlayed.size(), 1u);
}

TEST_F(SolvedTest, TheSolveReachesThePreferencesFileAndTheNextStartPlaysTheNextLevel) {
  winGame& w = StartGame();
  Preferences::GameMode = "level";
  PlaceLevel(w, 0, 1, 1);
  w.pBoardPuzzle->GameTime = 900;
  const std::string levelKey = LevelManager::sEntryKey[0];
  const std::string nextKey = LevelManager::sEntryKey[1];
  w.CheckForSolvedNow();
  ASSERT_TRUE(w.IsPuzzleSolved());
  const int32_t stars = AchievementManager::GetRating(levelKey);
  ASSERT_GE(stars, 0);
  Restart();

  winGame& again = Start();
  ASSERT_EQ(HighscoreManager::Score.size(), 1u);
  EXPECT_EQ(HighscoreManager::ScoreName[0], "-");
  EXPECT_EQ(AchievementManager::GetRating(levelKey), stars);
  EXPECT_EQ(Preferences::GameWindowState, "");  // a solved game is not stored
  EXPECT_FALSE(again.IsPuzzleSolved());
  EXPECT_EQ(LevelManager::GetKey(again.pPiecePuzzle->ToString()), nextKey);
}

// The solve's effects in their order: what has happened while the fade to
// the solved look runs, and what only follows it.
TEST_F(SolvedTest, DuringTheSolvesFadeTheBoardIsSnappedButNotYetScored) {
  winGame& w = StartGame();
  Preferences::GameMode = "level";
  PlaceLevel(w, 0, -1, 1);
  w.IsHighscore = false;
  w.CheckForSolved();  // the solve at 1000 ms, its fade until about 1250 ms
  struct Seen {
    bool ran = false, animating = false, clockOff = false, snapped = false, soundPlayed = false;
    size_t scores = 99;
    bool isHighscore = true, nextLevelSet = false, frameAnimation = true, glow = true, hintOff = false;
  } seen;
  fw::Timer during;
  during.SetPeriod(1100);
  during.Action = [&] {
    seen.ran = true;
    seen.animating = w.bAnimating;
    seen.clockOff = w.tmrGameClock->Mode() == 0 && w.pBoardPuzzle->GameTimeBlockStart == 0;
    seen.snapped = w.pBoardPuzzle->SlideHorizontal() == 37 && w.pBoardPuzzle->SlideVertical() == 64;
    seen.soundPlayed = hb.SoundsPlayed.size() == 1;
    seen.scores = HighscoreManager::Score.size();
    seen.isHighscore = w.IsHighscore;
    seen.nextLevelSet = Preferences::LastLevelKey == LevelManager::sEntryKey[1];
    seen.frameAnimation = w.tmrSolvedAnimation->Mode() != 0;
    seen.glow = w.tmrPulse->Mode() != 0;
    seen.hintOff = !w.btnHint->Enabled();
  };
  during.SetMode(1);
  hb.Advance(1500);
  ASSERT_TRUE(seen.ran);
  EXPECT_TRUE(seen.animating);
  EXPECT_TRUE(seen.clockOff);
  EXPECT_TRUE(seen.snapped);
  EXPECT_TRUE(seen.soundPlayed);
  EXPECT_TRUE(seen.nextLevelSet);
  EXPECT_TRUE(seen.hintOff);
  // Not yet: the score, the rating's rise, the pulses.
  EXPECT_EQ(seen.scores, 0u);
  EXPECT_FALSE(seen.isHighscore);
  EXPECT_FALSE(seen.frameAnimation);
  EXPECT_FALSE(seen.glow);
  // After the fade.
  EXPECT_EQ(HighscoreManager::Score.size(), 1u);
  EXPECT_TRUE(w.IsHighscore);
  EXPECT_EQ(w.tmrPulse->Mode(), 2);
}

// A quit at any moment after the solving move: before the test fires the
// unsolved game is stored; from the solve on, its record (score, solved
// level with its rating, next level) reaches the preferences file whole,
// also when the quit comes through the close box, Ctrl+Q or the
// application's quit (a termination signal) while the solve's fade lets
// events run, before the solve has scored the game in the order the
// player sees it.
TEST_F(SolvedTest, AQuitAtAnyMomentAfterTheSolvingMoveKeepsTheSolveOrTheUnsolvedGame) {
  enum class Way { CloseBox, CtrlQ, AppQuit };
  struct Case {
    const char* name;
    int32_t quitAtMs;  // after the wheel step (its move at 100 ms, the test at 1100 ms)
    Way way;
    bool beforeTheScore;  // the quit finds the board solved, fading, not yet scored
    bool solved;          // the solve ran before the quit
    bool listOpen = false;  // the solved animation has opened the level list
  } cases[] = {
      {"after the move, before the test", 600, Way::CloseBox, false, false},
      {"the fade's first frame, close box", 1101, Way::CloseBox, true, true},
      {"mid-fade, close box", 1200, Way::CloseBox, true, true},
      {"mid-fade, Ctrl+Q", 1200, Way::CtrlQ, true, true},
      {"mid-fade, the application quits", 1250, Way::AppQuit, true, true},
      {"the fade's last frames, close box", 1360, Way::CloseBox, true, true},
      {"during the solved frame's pulse", 1700, Way::CloseBox, false, true},
      {"the level list open after the pulse", 4500, Way::CtrlQ, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winGame& w = StartOneStepFromTheFirstLevel();
    const std::string levelKey = LevelManager::sEntryKey[0];
    const std::string nextKey = LevelManager::sEntryKey[1];
    const std::string lastLevelBefore = Preferences::LastLevelKey;
    ASSERT_NE(lastLevelBefore, nextKey);

    bool quitBeforeTheScore = false, listShown = false;
    int32_t boardH = 0, boardV = 0;
    fw::Timer quitter;
    quitter.SetPeriod(c.quitAtMs);
    quitter.Action = [&] {
      quitBeforeTheScore = w.IsPuzzleSolved() && w.bAnimating && HighscoreManager::Score.empty();
      listShown = w.cLevelsContainer->Visible() && w.tmrAnimLevels->Mode() == 0;
      boardH = w.pBoardPuzzle->SlideHorizontal();
      boardV = w.pBoardPuzzle->SlideVertical();
      switch (c.way) {
        case Way::CloseBox: fw::headless::ClickCloseBox(w); break;
        case Way::CtrlQ: fw::headless::SendKey(w, "q", fw::Modifiers{.Ctrl = true}); break;
        case Way::AppQuit: app->Quit(0); break;
      }
    };
    quitter.SetMode(1);
    StepOntoTheTarget(w);
    hb.Advance(c.quitAtMs + 50);
    ASSERT_TRUE(w.IsClosed());
    EXPECT_EQ(quitBeforeTheScore, c.beforeTheScore);
    EXPECT_EQ(listShown, c.listOpen);
    EXPECT_EQ(Solves(w), c.solved ? 1 : 0);
    quitter.SetMode(0);
    Restart();

    winGame& again = Start();
    if (c.solved) {
      ASSERT_EQ(HighscoreManager::Score.size(), 1u);
      EXPECT_EQ(HighscoreManager::ScoreName[0], "-");
      EXPECT_EQ(LevelManager::GetKey(HighscoreManager::ScoreData[0]), levelKey);
      EXPECT_GE(AchievementManager::GetRating(levelKey), 0);
      EXPECT_EQ(Preferences::LastLevelKey, nextKey);
      EXPECT_EQ(Preferences::GameWindowState, "");
      EXPECT_EQ(LevelManager::GetKey(again.pPiecePuzzle->ToString()), nextKey);
      EXPECT_FALSE(again.IsPuzzleSolved());
    } else {
      EXPECT_TRUE(HighscoreManager::Score.empty());
      EXPECT_EQ(AchievementManager::GetRating(levelKey), -1);
      EXPECT_EQ(Preferences::LastLevelKey, lastLevelBefore);
      EXPECT_NE(Preferences::GameWindowState, "");
      EXPECT_EQ(LevelManager::GetKey(again.pPiecePuzzle->ToString()), levelKey);
      EXPECT_EQ(again.pBoardPuzzle->SlideHorizontal(), boardH);
      EXPECT_EQ(again.pBoardPuzzle->SlideVertical(), boardV);
      EXPECT_FALSE(again.IsPuzzleSolved());
    }
    Restart();
    std::filesystem::remove(PreferencesFile());  // the next case starts afresh
  }
}

// A quit in the second between the move onto the target and its test stores
// the unsolved game; the next start restores it paused, and the first
// resume tests it a second later, like a move: the board is won, once.
TEST_F(SolvedTest, ARestoredBoardOnTheTargetIsWonASecondAfterTheResume) {
  struct Case {
    const char* name;
    std::function<void(PlayTest&, winGame&)> resume;
  } cases[] = {
      {"a press on the board", [](PlayTest& t, winGame& w) { t.PressBoard(w, 100, 100); }},
      {"the pause key", [](PlayTest&, winGame& w) { fw::headless::SendKey(w, "p"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winGame& w = StartOneStepFromTheFirstLevel();
    const std::string levelKey = LevelManager::sEntryKey[0];
    StepOntoTheTarget(w);
    hb.Advance(600);
    ASSERT_FALSE(w.IsPuzzleSolved());
    fw::headless::ClickCloseBox(w);
    Restart();

    winGame& again = Start();
    CloseLaunchInstructions(again);
    ASSERT_EQ(LevelManager::GetKey(again.pPiecePuzzle->ToString()), levelKey);
    ASSERT_TRUE(again.isGamePaused());
    // Paused, the game waits: nothing tests it.
    hb.Advance(3000);
    EXPECT_FALSE(again.IsPuzzleSolved());
    EXPECT_EQ(Armings(again), 0);

    c.resume(*this, again);
    Release();
    hb.Advance(200);
    ASSERT_EQ(again.tmrGameClock->Mode(), 2) << "the game did not resume";
    EXPECT_FALSE(again.IsPuzzleSolved());
    hb.Advance(1000);
    ASSERT_TRUE(again.IsPuzzleSolved());
    hb.Advance(5000);
    EXPECT_EQ(Solves(again), 1);
    ASSERT_EQ(HighscoreManager::Score.size(), 1u);
    EXPECT_EQ(LevelManager::GetKey(HighscoreManager::ScoreData[0]), levelKey);
    EXPECT_GE(AchievementManager::GetRating(levelKey), 0);
    EXPECT_EQ(Preferences::LastLevelKey, LevelManager::sEntryKey[1]);
    Restart();
    std::filesystem::remove(PreferencesFile());  // the next case starts afresh
  }
}

TEST_F(SolvedTest, ArmingWhilePendingKeepsTheDeadline) {
  winGame& w = StartGame();
  w.CheckForSolved();
  hb.Advance(600);
  w.CheckForSolved();
  EXPECT_EQ(hb.TimerDueInMs(*w.tmrCheckForSolved), 400);
  hb.Advance(400);
  EXPECT_EQ(w.tmrCheckForSolved->Mode(), 0);
  EXPECT_EQ(Armings(w), 2);
}

}  // namespace
