// The game window's frame on the headless backend: the layout with one full
// paint of the window at the design size and at 1600 x 1200, and one step of
// a live resize (layout, backdrop for the new size, paint).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/GameWindow.h"
#include "framework/headless/HeadlessBackend.h"
#include "puzzle/CacheFileWriter.h"

namespace {

struct GameWindowBench {
  GameWindowBench() : hb(fw::headless::Install()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessora-window-bench-XXXXXX").string();
    root = ::mkdtemp(tmpl.data());
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    fw::ScreenInfo s;
    s.Width = s.AvailableWidth = 2560;
    s.Height = s.AvailableHeight = 1600;
    hb.SetScreens({s});
    app = std::make_unique<App>();
    hb.Launch(*app);
    hb.Advance(10);
    w = &winGame::Get();
    w->cInstructions->SetVisible(false);
    hb.Advance(2000);
  }
  ~GameWindowBench() {
    CacheFileWriter::Flush();
    winGame::Destroy();
    app.reset();
    fw::SetBackend(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  fw::headless::HeadlessBackend& hb;
  std::filesystem::path root;
  std::unique_ptr<App> app;
  winGame* w = nullptr;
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

}  // namespace
