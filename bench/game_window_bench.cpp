// The game window's frame on the headless backend: the layout with one full
// paint of the window at the design size and at 1600 x 1200, one step of a
// live resize (layout, backdrop for the new size, paint), and one step of the
// new-game button's glow on a solved screen (the button rendered again and
// its rectangle painted).
#include <benchmark/benchmark.h>

#include "HeadlessGameBench.h"
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/GameWindow.h"
#include "framework/headless/HeadlessBackend.h"
#include "puzzle/CacheFileWriter.h"

namespace {

struct GameWindowBench : HeadlessGameBench {
  GameWindowBench() : HeadlessGameBench("tessora-window-bench", 2560, 1600) {
    w->cInstructions->SetVisible(false);
    hb.Advance(2000);
  }
};

GameWindowBench& Bench() {
  static GameWindowBench* b = new GameWindowBench();  // lives to the end of the program
  return *b;
}

void BM_LayoutAndFullPaint(benchmark::State& state) {
  GameWindowBench& b = Bench();
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  b.w->SetBounds(0, 0, width, height);
  b.hb.Advance(1000);  // settled: full resolution
  b.w->RenderPending();
  for (auto _ : state) {
    b.w->Event_Resized();
    b.w->Refresh(true);
    benchmark::DoNotOptimize(b.w->RenderPending());
  }
  state.counters["board"] = b.w->cGameBoard->Width();
}
BENCHMARK(BM_LayoutAndFullPaint)->Args({587, 471})->Args({1600, 1200})->Unit(benchmark::kMillisecond);

void BM_LiveResizeStep(benchmark::State& state) {
  GameWindowBench& b = Bench();
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  b.w->SetBounds(0, 0, width, height);
  b.hb.Advance(1000);
  int step = 0;
  for (auto _ : state) {
    // Each step a new size: the backdrop is made again, as while the user drags.
    ++step;
    b.w->DispatchResizing(width + (step & 1), height + (step & 1));
    benchmark::DoNotOptimize(b.w->RenderPending());
  }
  b.w->DispatchResized(width, height);
}
BENCHMARK(BM_LiveResizeStep)->Args({587, 471})->Args({1600, 1200})->Unit(benchmark::kMillisecond);

// One glow step at a size and a retina multiple (third argument; 2 as with
// GDK_SCALE=2): a step costs the button's pixels, whatever the window's size.
void BM_SolvedGlowStep(benchmark::State& state) {
  GameWindowBench& b = Bench();
  b.hb.SetRetinaMultiple(static_cast<int>(state.range(2)));
  b.w->SetBounds(0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  b.hb.Advance(1000);
  b.w->StartPulse();
  b.w->tmrPulse->SetMode(0);  // the steps are taken here, not by the clock
  b.w->RenderPending();
  for (auto _ : state) {
    b.w->tmrPulse_Action();
    benchmark::DoNotOptimize(b.w->RenderPending());
  }
  b.w->NewButton_Reset();
  b.w->RenderPending();
  b.hb.SetRetinaMultiple(1);
}
BENCHMARK(BM_SolvedGlowStep)
    ->Args({587, 471, 1})
    ->Args({1600, 1200, 1})
    ->Args({587, 471, 2})
    ->Args({1200, 860, 2})
    ->Args({1600, 1200, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
