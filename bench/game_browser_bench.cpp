// The level browser's speed on the headless backend: one thumbnail pass on
// a cold and on a warm cache, the whole first screen of thumbnails on a cold
// cache, and one step of the slide with both panels drawn.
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
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"

namespace {

// One game window for the whole program, in private folders, with the
// level browser open.
struct BrowserWindow : HeadlessGameBench {
  BrowserWindow() : HeadlessGameBench("tessora-browser-bench") {
    w->cInstructions->SetVisible(false);
    w->btnLevelList_Action();
    hb.Advance(600);
  }
  // Every thumbnail forgotten: in the grid, and with `cold` also in the
  // thumbnail store, the shared layers and the cache folder.
  void Forget(bool cold) {
    for (ImageGridItem& it : w->cLevelSelector->Item) it.image.reset();
    if (!cold) return;
    AchievementManager::ResetPictureState();
    CacheFileWriter::Flush();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(CacheModule::getCacheFolder(false), ec))
      std::filesystem::remove_all(e.path(), ec);
  }
  // One pass as the timer runs it, on the real clock (its budget is real time).
  int Pass() {
    w->tmrUpdateLevelPreview->SetMode(2);
    size_t before = 0;
    for (const ImageGridItem& it : w->cLevelSelector->Item) before += it.image != nullptr;
    w->tmrUpdateLevelPreview_Action();
    size_t after = 0;
    for (const ImageGridItem& it : w->cLevelSelector->Item) after += it.image != nullptr;
    return static_cast<int>(after - before);
  }

};

BrowserWindow& Window() {
  static BrowserWindow* b = new BrowserWindow();  // lives to the end of the program
  return *b;
}

void RealClock() { fw::SetClockSource({}); }

void BM_PreviewPass(benchmark::State& state, bool cold) {
  BrowserWindow& b = Window();
  RealClock();
  int64_t rendered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.Forget(cold);
    if (!cold) {  // warm: the store and the files hold every thumbnail
      while (b.Pass() > 0) {
      }
      b.Forget(false);
    }
    state.ResumeTiming();
    rendered += b.Pass();
  }
  state.counters["thumbnails_per_pass"] = benchmark::Counter(double(rendered) / state.iterations());
}
BENCHMARK_CAPTURE(BM_PreviewPass, cold, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_PreviewPass, warm, false)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FirstScreenOfThumbnailsCold(benchmark::State& state) {
  BrowserWindow& b = Window();
  RealClock();
  int64_t passes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.Forget(true);
    state.ResumeTiming();
    while (b.Pass() > 0) ++passes;
  }
  state.counters["passes"] = benchmark::Counter(double(passes) / state.iterations());
}
BENCHMARK(BM_FirstScreenOfThumbnailsCold)->Unit(benchmark::kMillisecond)->Iterations(3);

// One step of the slide: both panels moved and the window drawn.
void BM_SlideStep(benchmark::State& state) {
  BrowserWindow& b = Window();
  winGame& w = *b.w;
  w.SetWidth(static_cast<int>(state.range(0)));
  w.SetHeight(static_cast<int>(state.range(1)));
  b.hb.Advance(600);
  AnimationTimer& t = *w.tmrAnimLevels;
  t.AnimOut = true;
  t.AnimDuration = 20;
  int k = 0;
  for (auto _ : state) {
    t.AnimEndTick = fw::Ticks() + 8 + (k++ % 4);  // half-way, a little further each step
    t.SetMode(2);
    w.tmrAnimLevels_Action();
    w.UpdateNow();
  }
  t.SetMode(0);
}
BENCHMARK(BM_SlideStep)->Args({587, 471})->Args({1600, 1200})->Unit(benchmark::kMillisecond);

}  // namespace
