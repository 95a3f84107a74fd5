// The board's drawing and transitions on the headless backend: one slide-in
// frame and one cross-fade frame at board sizes of 400, 1000 and 1600
// pixels, a fast-rendering board drawing during a drag, and the board drawn
// paused (after the pause's one blur) against unpaused.
#include <benchmark/benchmark.h>

#include "HeadlessGameBench.h"
#include <cairo.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/GameWindow.h"
#include "framework/headless/HeadlessBackend.h"
#include "framework/ui/Application.h"
#include "play/SlideIn.h"
#include "puzzle/PuzzleObject.h"

namespace {

// A drawing context on a surface of a canvas's size, like the window's.
struct CanvasSurface {
  explicit CanvasSurface(int side) {
    s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
    g = std::make_unique<fw::Graphics>(s, side, side);
  }
  ~CanvasSurface() {
    g.reset();
    cairo_surface_destroy(s);
  }
  cairo_surface_t* s;
  std::unique_ptr<fw::Graphics> g;
};

fw::PicturePtr PuzzlePicture(int side) {
  PuzzleObject p;
  p.SetWidth(side);
  p.SetHeight(side);
  p.MaximumResolution = side;
  return p.Image();
}

// Board and piece pictures as the slide-in has them: the old board a
// snapshot in points, the new board rendered at the board's size, the piece
// at 400 pixels drawn into a canvas of 0.32 of the board.
void BM_SlideInFrame(benchmark::State& state) {
  int side = int(state.range(0));
  int pieceSide = int(side * 0.32);
  fw::PicturePtr oldBoard = PuzzlePicture(side), newBoard = PuzzlePicture(side);
  fw::PicturePtr oldPiece = PuzzlePicture(400), newPiece = PuzzlePicture(400);
  CanvasSurface board(side), piece(pieceSide);
  double p = 0.37;
  for (auto _ : state) {
    SlideIn::DrawFrame(*board.g, oldBoard, newBoard, p, 0xFFFFFF);
    SlideIn::DrawFrame(*piece.g, oldPiece, newPiece, p, 0xBFBFBF);
    cairo_surface_flush(board.s);
    p = p > 0.9 ? 0.05 : p + 0.07;
  }
}
BENCHMARK(BM_SlideInFrame)->Arg(400)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);

void BM_CrossFadeFrame(benchmark::State& state) {
  int side = int(state.range(0));
  fw::PicturePtr oldLook = PuzzlePicture(side), newLook = PuzzlePicture(side);
  CanvasSurface board(side);
  double q = 0.5;
  for (auto _ : state) {
    CrossFade::DrawFrame(*board.g, oldLook, newLook, q);
    cairo_surface_flush(board.s);
    q = q < 0.1 ? 0.95 : q - 0.07;
  }
}
BENCHMARK(BM_CrossFadeFrame)->Arg(400)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);

// The game window on the headless backend, with private folders.
class BoardBenchGame : public HeadlessGameBench {
 public:
  explicit BoardBenchGame(int boardSide) : HeadlessGameBench("tessora-bench", 4000, 3000) {
    // A window whose board has the side asked for.
    w->SetWidth(int(boardSide / 0.7285974499089253) + 60);
    w->SetHeight(boardSide + 71);
    hb.Advance(600);
  }
};

// A drawing straight onto the canvas during a drag: the slide moves, the
// puzzle renders at its reduced resolution.
void BM_FastBoardDrawingDuringDrag(benchmark::State& state) {
  BoardBenchGame game(int(state.range(0)));
  winGame& w = *game.w;
  w.tmrMouseMove->SetMode(2);
  int x = 0;
  for (auto _ : state) {
    w.pBoardPuzzle->SetSlideHorizontal(x++ % 100);
    w.DrawGameBoard(nullptr, false);
  }
  w.tmrMouseMove->SetMode(0);
  state.counters["board"] = w.cGameBoard->Width();
}
BENCHMARK(BM_FastBoardDrawingDuringDrag)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

// The board drawn on its canvas unpaused and paused (the blur made by the
// first paused drawing, before the timing).
void BM_BoardDrawing(benchmark::State& state, bool paused) {
  BoardBenchGame game(int(state.range(0)));
  winGame& w = *game.w;
  if (paused) {
    w.pBoardPuzzle->GameTime = 600;
    w.tmrGameClock->SetMode(0);
  }
  w.DrawGameBoard(nullptr, false);
  for (auto _ : state) w.DrawGameBoard(nullptr, false);
  state.counters["board"] = w.cGameBoard->Width();
}
BENCHMARK_CAPTURE(BM_BoardDrawing, unpaused, false)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoardDrawing, paused, true)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
