// The overlays' speed on the headless backend: one pass of the instructions
// zoom (the overlay moved, the window repainted and shown) with the picture
// made beforehand, as the zoom makes it once before its passes; and the
// making of that picture.
#include <benchmark/benchmark.h>

#include "HeadlessGameBench.h"
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/GameWindow.h"
#include "browser/OverlayGeometry.h"
#include "framework/headless/HeadlessBackend.h"
#include "puzzle/CacheFileWriter.h"

namespace {

// One game window for the whole program, in private folders, the launch
// overlay closed.
struct OverlayWindow : HeadlessGameBench {
  OverlayWindow() : HeadlessGameBench("tessora-overlays-bench") {
    w->ToggleInstructions(false);
    hb.Advance(500);
  }
  void Size(int width, int height) {
    w->SetWidth(width);
    w->SetHeight(height);
    hb.Advance(600);
  }

};

OverlayWindow& Window() {
  static OverlayWindow* o = new OverlayWindow();  // lives to the end of the program
  return *o;
}

// One pass of the zoom between a third and two thirds of the way, opening
// (the overlay grows) or closing (it shrinks and uncovers the window): the
// overlay moved and the window's changed areas painted. With present 1 the
// pass also goes through UpdateNow, whose headless frame recorder copies the
// whole window into a new picture (a cost of the test backend, not of the
// game; the real backend hands the painted surface to the display).
void BM_InstructionsZoomStep(benchmark::State& state) {
  OverlayWindow& o = Window();
  winGame& w = *o.w;
  o.Size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const bool opening = state.range(2) != 0;
  const bool present = state.range(3) != 0;
  w.BuildInstructionsImage(w.RetinaMultiple() * (w.Height() + 10));
  w.cInstructions->SetVisible(true);
  w.bAnimating = true;
  w.cInstructions->Opaque = true;  // as the zoom sets it for its passes
  const fw::Rect button = w.btnInfo->Bounds();
  int k = 0;
  for (auto _ : state) {
    const double step = (k++ % 20) / 60.0;
    const double p = opening ? 1.0 / 3 + step : 2.0 / 3 - step;
    const fw::Rect r = InstructionsZoomRect(p, w.Width(), w.Height(), button);
    w.cInstructions->SetBounds(r.Left, r.Top, r.Width, r.Height);
    if (present) {
      w.UpdateNow();
    } else {
      w.RenderPending();
    }
  }
  w.bAnimating = false;
  w.cInstructions->Opaque = false;
  w.cInstructions->SetVisible(false);
  w.Refresh(true);
  o.hb.Advance(100);
}
BENCHMARK(BM_InstructionsZoomStep)
    ->ArgNames({"width", "height", "opening", "present"})
    ->Args({587, 471, 1, 0})
    ->Args({587, 471, 0, 0})
    ->Args({1600, 1200, 1, 0})
    ->Args({1600, 1200, 0, 0})
    ->Args({1600, 1200, 1, 1})
    ->Args({1600, 1200, 0, 1})
    ->Unit(benchmark::kMillisecond);

// The overlay picture, made once per opening at the window's height plus 10.
void BM_InstructionsPicture(benchmark::State& state) {
  OverlayWindow& o = Window();
  winGame& w = *o.w;
  for (auto _ : state) w.BuildInstructionsImage(static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_InstructionsPicture)->Arg(481)->Arg(1210)->Unit(benchmark::kMillisecond);

}  // namespace
