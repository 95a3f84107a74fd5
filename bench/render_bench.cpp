// Rendering costs of a puzzle: a cold render (both layers and the gloss
// drawn and written to the cache folder), a warm render on the drag path
// (layers in memory, one slide unit per frame), a plain buffer copy of the
// same size as the memory-bandwidth reference, one level thumbnail and the
// thumbnails of the whole level list.
//
// Cold and warm renders run twice: with the worker pool limited to one
// thread (".../threads:1") and with the whole pool (".../threads:<n>"), so
// every run shows the gain side by side. BM_IdleAfterRender reports the
// processor time the process spends in the second after a render
// (cpu_ms): the pool's threads must sleep, not spin.
//
// Every run works in a temporary cache folder (XDG_CACHE_HOME), never the
// user's cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "effects/RenderPool.h"
#include "framework/Picture.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"
#include "puzzle/PuzzleObject.h"
#include "records/LevelManager.h"
#include "support/TempHome.h"

struct PuzzleObjectBenchAccess {
  static int64_t PicturesDrawn(const PuzzleObject& p) { return p.iPicturesDrawn; }
};

namespace {

namespace fs = std::filesystem;

void ForgetEverythingCached() {
  CacheFileWriter::Flush();
  std::error_code ec;
  fs::remove_all(CacheModule::getCacheFolder(false), ec);
  CacheModule::ResetState();
  AchievementManager::ResetPictureState();
}

// The fixed design: box gradient under a tiled radial one, contrast mode 0,
// wire frame on (the costliest compositing), hue 1.
void ApplyDesign(PuzzleObject& p, int size) {
  p.SetWidth(size);
  p.SetHeight(size);
  p.MaximumResolution = size;
  p.SetGradientStyle1(3);
  p.SetGradientStyle2(4);
  p.ContrastMode = 0;
  p.SetWireFrame(true);
  p.SetHueShift(1);
  p.SetSlideHorizontal(37);
  p.SetSlideVertical(58);
}

// Limits the pool to the benchmark's thread count (its second argument) for
// the life of the run.
class PoolLimit {
 public:
  explicit PoolLimit(const benchmark::State& state) { RenderPool::SetThreadLimit(static_cast<int>(state.range(1))); }
  ~PoolLimit() { RenderPool::SetThreadLimit(0); }
  PoolLimit(const PoolLimit&) = delete;
  PoolLimit& operator=(const PoolLimit&) = delete;
};

void BM_RenderCold(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  PoolLimit limit(state);
  for (auto _ : state) {
    state.PauseTiming();
    ForgetEverythingCached();
    auto p = std::make_unique<PuzzleObject>();
    ApplyDesign(*p, size);
    state.ResumeTiming();
    benchmark::DoNotOptimize(p->Image());
    state.PauseTiming();
    p.reset();
    state.ResumeTiming();
  }
}

void BM_RenderWarm(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  PoolLimit limit(state);
  ForgetEverythingCached();
  PuzzleObject p;
  ApplyDesign(p, size);
  p.UseCaching = true;
  benchmark::DoNotOptimize(p.Image());
  const int64_t before = PuzzleObjectBenchAccess::PicturesDrawn(p);
  int32_t slide = p.SlideHorizontal();
  for (auto _ : state) {
    p.SetSlideHorizontal(++slide);
    benchmark::DoNotOptimize(p.Image());
  }
  if (PuzzleObjectBenchAccess::PicturesDrawn(p) != before) state.SkipWithError("a warm render drew a layer");
  state.SetBytesProcessed(int64_t(state.iterations()) * size * size * 4);
}

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A warm render at 1600 pixels on the whole pool, then one second of rest:
// cpu_ms is the processor time of the whole process in that second.
void BM_IdleAfterRender(benchmark::State& state) {
  ForgetEverythingCached();
  PuzzleObject p;
  ApplyDesign(p, 1600);
  p.UseCaching = true;
  benchmark::DoNotOptimize(p.Image());
  CacheFileWriter::Flush();
  double idleCpu = 0;
  for (auto _ : state) {
    p.SetSlideHorizontal(p.SlideHorizontal() + 1);
    benchmark::DoNotOptimize(p.Image());
    const double before = ProcessCpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    idleCpu = ProcessCpuMs() - before;
  }
  state.counters["cpu_ms"] = idleCpu;
}

void BM_PictureCopy(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  fw::PicturePtr a = fw::Picture::Create(size, size), b = fw::Picture::Create(size, size);
  const size_t bytes = static_cast<size_t>(a->Stride()) * size;
  const uint32_t* src = a->ConstPixels();
  uint32_t* dst = b->Pixels();
  for (auto _ : state) {
    std::memcpy(dst, src, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_LevelThumbnail(benchmark::State& state) {
  PuzzleObject design;
  ApplyDesign(design, 400);
  const std::string text = design.ToString();
  for (auto _ : state) {
    state.PauseTiming();
    ForgetEverythingCached();
    state.ResumeTiming();
    benchmark::DoNotOptimize(AchievementManager::GetPreview("3 4 0 T", text, 192, true));
  }
}

// The thumbnails of the whole level list (192 pixels, as above), each level
// with its own slides and hue, from a cold cache: what the level browser
// shows the first time it opens, rendered side by side and then handed out
// in order as the grid does.
void BM_LevelListThumbnails(benchmark::State& state) {
  PoolLimit limit(state);
  LevelManager::BuildLevelsDB();
  std::vector<std::string> texts;
  for (size_t i = 0; i < LevelManager::sEntryKey.size(); ++i) {
    PuzzleObject p;
    LevelManager::SetFromKey(p, LevelManager::sEntryKey[i]);
    p.RandomizeInputs(static_cast<double>(i + 1));
    texts.push_back(p.ToString());
  }
  if (texts.empty()) {
    state.SkipWithError("no level list (Resources/kLevelsData)");
    return;
  }
  std::vector<AchievementManager::PreviewRequest> requests;
  for (size_t i = 0; i < texts.size(); ++i)
    requests.push_back({LevelManager::sEntryKey[i], texts[i], static_cast<int32_t>(state.range(0))});
  for (auto _ : state) {
    state.PauseTiming();
    ForgetEverythingCached();
    state.ResumeTiming();
    // As the grid asks: the batch first, then every entry in order.
    AchievementManager::PreparePreviews(requests);
    for (const auto& r : requests)
      benchmark::DoNotOptimize(AchievementManager::GetPreview(r.levelKey, r.text, r.size, true));
  }
  state.counters["levels"] = static_cast<double>(texts.size());
}

// Each size (or the list) with the pool limited to one thread, then with the
// whole pool.
void SizesAndThreads(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> sizes) {
  b->ArgNames({"", "threads"});
  for (int64_t size : sizes)
    for (int64_t threads : {int64_t(1), int64_t(RenderPool::Threads())}) b->Args({size, threads});
}

}  // namespace

BENCHMARK(BM_PictureCopy)->Arg(400)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelThumbnail)->Unit(benchmark::kMillisecond);

// The runs that depend on the pool's size are registered from main, once
// the pool knows the machine's processors.
void RegisterPoolRuns() {
  benchmark::RegisterBenchmark("BM_RenderCold", BM_RenderCold)
      ->Apply([](benchmark::internal::Benchmark* b) { SizesAndThreads(b, {400, 1000, 1600}); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RenderWarm", BM_RenderWarm)
      ->Apply([](benchmark::internal::Benchmark* b) { SizesAndThreads(b, {400, 1000, 1600}); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_LevelListThumbnails", BM_LevelListThumbnails)
      ->Apply([](benchmark::internal::Benchmark* b) { SizesAndThreads(b, {192}); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_IdleAfterRender", BM_IdleAfterRender)->Iterations(1)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv) {
  // The last thumbnail may still be on its way to disk when the runs end: the
  // home waits for it before it removes the folder.
  test_support::TempHome home(test_support::HomeScope::CacheOnly, "tessora-bench");
  RegisterPoolRuns();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
