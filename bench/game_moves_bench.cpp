// One drag poll on the board with its fast drawing, at board sides of 400,
// 1000 and 1600 points, on the headless backend with private folders.
#include <benchmark/benchmark.h>

#include "HeadlessGameBench.h"
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/GameWindow.h"
#include "framework/Clock.h"
#include "framework/headless/HeadlessBackend.h"
#include "framework/headless/Input.h"
#include "records/Preferences.h"

namespace {

// The game, started once for all sizes in a private home.
struct MovesBenchGame : HeadlessGameBench {
  MovesBenchGame() : HeadlessGameBench("tessora-moves-bench", 2400, 2000) {
    hb.Advance(3000);  // the slide-in and the start-up timers
  }

  // A board of side x side points whose picture starts at that many pixels
  // (the dynamic resolution then picks its reduced size while the board
  // moves), the clock running, a press held at the board's centre.
  winGame& Board(int side) {
    winGame& w = winGame::Get();
    fw::headless::UserResize(w, side + 600, side + 90);
    w.cGameBoard->SetWidth(side);
    w.cGameBoard->SetHeight(side);
    w.pBoardPuzzle->SetWidth(side);
    w.pBoardPuzzle->SetHeight(side);
    w.bIsPuzzleSolved = false;
    w.btnPause->SetEnabled(true);
    w.tmrGameClock->SetMode(2);
    w.tmrCheckForSolved->SetMode(0);
    hb.Advance(500);
    // The press itself, at the board's centre (a bigger board overflows the
    // window's right edge, where no click could reach it).
    hb.SetPointer(w.Left() + w.cGameBoard->Left() + side / 2, w.Top() + w.cGameBoard->Top() + side / 2);
    hb.SetButtonDown(true);
    w.cGameBoard_MouseDown(side / 2, side / 2);
    hb.Advance(25);
    return w;
  }

};

MovesBenchGame& Game() {
  static MovesBenchGame game;
  return game;
}

void BM_DragPollWithFastDrawing(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  MovesBenchGame& game = Game();
  winGame& w = game.Board(side);
  const int cx = w.Left() + w.cGameBoard->Left() + side / 2;
  const int cy = w.Top() + w.cGameBoard->Top() + side / 2;
  int step = 0;
  for (auto _ : state) {
    // Each poll sees the pointer moved by a few slide units.
    ++step;
    const int d = (step % 2 ? 1 : -1) * side / 25;
    game.hb.SetPointer(cx + d, cy - d);
    w.tmrMouseMove_Action();
  }
  state.counters["side"] = side;
  state.counters["renderedAt"] = w.pBoardPuzzle->Width();
  state.counters["noHighRes"] = w.pBoardPuzzle->NoHighRes() ? 1 : 0;
  game.hb.SetButtonDown(false);
  w.tmrMouseMove->SetMode(0);
}
BENCHMARK(BM_DragPollWithFastDrawing)->Arg(400)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace
