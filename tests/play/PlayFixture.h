// The game window with a known board and piece, the clock already running
// (so that a move does not first fade the board in), and helpers that put
// the pointer on a board pixel in screen coordinates.
#pragma once

#include <cstdint>

#include "support/GameWindowFixture.h"
#include "framework/Clock.h"
#include "framework/headless/Input.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"

// The board and the piece get the design of the level at a position; the
// board sits off the target by the given slides.
inline void PlaceLevel(winGame& w, size_t level, int32_t offH, int32_t offV) {
  LevelManager::BuildLevelsDB();
  ASSERT_GT(LevelManager::sEntryKey.size(), level);
  const std::string key = LevelManager::sEntryKey[level];
  LevelManager::SetFromKey(*w.pPiecePuzzle, key);
  LevelManager::SetFromKey(*w.pBoardPuzzle, key);
  w.pPiecePuzzle->SetSlideHorizontal(37);
  w.pPiecePuzzle->SetSlideVertical(64);
  w.pPiecePuzzle->SetHueShift(2);
  w.pBoardPuzzle->SetSlideHorizontal(37 + offH);
  w.pBoardPuzzle->SetSlideVertical(64 + offV);
  w.pBoardPuzzle->SetHueShift(2);
}

struct BoardPlayAccess {
  static int32_t& solvedTestArmings(winGame& w) { return w.solvedTestArmings_; }
  static int32_t& solvesRun(winGame& w) { return w.solvesRun_; }
};

// Public throughout, so that the lambdas of a test's table can use it.
class PlayTest : public GameWindowTest {
 public:
  using GameWindowTest::hb;

  // A board of 400 x 400 points at its place in the window (whatever the
  // layout gave it), so that one slide unit is 3.99 points.
  // Board (10, 20) hue 0, piece (60, 70) hue 1, unsolved, clock running,
  // overlays closed, no timer of the board's moves running, no sound
  // recorded yet. Settings are read at the start: set them afterwards.
  winGame& StartGame() {
    winGame& w = Start();
    CloseLaunchInstructions(w);
    w.cLevelsContainer->SetVisible(false);
    w.cGameBoard->SetWidth(400);
    w.cGameBoard->SetHeight(400);
    SetBoard(w, 10, 20, 0);
    SetPiece(w, 60, 70, 1);
    w.bIsPuzzleSolved = false;
    w.pBoardPuzzle->DistanceTraveled = 0;
    for (fw::Timer* t : {w.tmrMouseMove, w.tmrMouseWheel, w.tmrKeyboardScroller, w.tmrCheckForSolved,
                         w.tmrSolvedAnimation, w.tmrPulse, w.tmrNewPuzzle}) {
      t->SetMode(0);
    }
    RunClock(w);
    hb.SoundsPlayed.clear();
    return w;
  }

  static void RunClock(winGame& w) {
    w.btnPause->SetEnabled(true);
    w.pBoardPuzzle->GameTimeBlockStart = fw::Ticks();
    w.tmrGameClock->SetMode(2);
  }

  static void SetBoard(winGame& w, int32_t h, int32_t v, int32_t hue) {
    w.pBoardPuzzle->SetSlideHorizontal(h);
    w.pBoardPuzzle->SetSlideVertical(v);
    w.pBoardPuzzle->SetHueShift(hue);
  }
  static void SetPiece(winGame& w, int32_t h, int32_t v, int32_t hue) {
    w.pPiecePuzzle->SetSlideHorizontal(h);
    w.pPiecePuzzle->SetSlideVertical(v);
    w.pPiecePuzzle->SetHueShift(hue);
  }

  // Window coordinates of a board pixel.
  static int WinX(winGame& w, int bx) { return w.cGameBoard->Left() + bx; }
  static int WinY(winGame& w, int by) { return w.cGameBoard->Top() + by; }

  void PressBoard(winGame& w, int bx, int by) { fw::headless::SendMouseDown(w, WinX(w, bx), WinY(w, by)); }
  // The pointer moves with the button held (no event: the board polls).
  void PointAt(winGame& w, int bx, int by) {
    hb.SetPointer(w.Left() + WinX(w, bx), w.Top() + WinY(w, by));
  }
  void Release() { hb.SetButtonDown(false); }

  // Level mode with the first level's design one wheel step (one unit) from
  // its target, 15 s played; StepOntoTheTarget is that wheel step.
  winGame& StartOneStepFromTheFirstLevel() {
    winGame& w = StartGame();
    Preferences::GameMode = "level";
    PlaceLevel(w, 0, -1, 0);
    w.pBoardPuzzle->GameTime = 900;
    return w;
  }
  void StepOntoTheTarget(winGame& w) { fw::headless::SendWheel(w, WinX(w, 100), WinY(w, 100), 1, 0); }

  int32_t Armings(winGame& w) { return BoardPlayAccess::solvedTestArmings(w); }
  int32_t Solves(winGame& w) { return BoardPlayAccess::solvesRun(w); }
};
