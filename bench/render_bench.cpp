// Rendering costs of a puzzle: a cold render (both layers and the gloss
// drawn and written to the cache folder), a warm render on the drag path
// (layers in memory, one slide unit per frame), a plain buffer copy of the
// same size as the memory-bandwidth reference, and one level thumbnail.
//
// Every run works in a temporary cache folder (XDG_CACHE_HOME), never the
// user's cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/Picture.h"
#include "puzzle/AchievementCache.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"
#include "puzzle/PuzzleObject.h"

struct PuzzleObjectBenchAccess {
  static int64_t PicturesDrawn(const PuzzleObject& p) { return p.iPicturesDrawn; }
};

namespace {

namespace fs = std::filesystem;

fs::path gCacheHome;

void ForgetEverythingCached() {
  CacheFileWriter::Flush();
  std::error_code ec;
  fs::remove_all(CacheModule::getCacheFolder(false), ec);
  CacheModule::sMultiKey.clear();
  CacheModule::sMultiKeyResolutionList.clear();
  CacheModule::multiKeysSaved = false;
  AchievementManager::Cache_Clear();
  AchievementManager::sPreviewKey.clear();
  AchievementManager::sPreviewData.clear();
  AchievementManager::pPreview.clear();
  AchievementManager::iPreviewSize.clear();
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

void BM_RenderCold(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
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

}  // namespace

BENCHMARK(BM_RenderCold)->Arg(400)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWarm)->Arg(400)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureCopy)->Arg(400)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelThumbnail)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "tessora-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  gCacheHome = pattern;
  setenv("XDG_CACHE_HOME", gCacheHome.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The last thumbnail may still be on its way to disk; removing the folder
  // under the writer would leave it behind.
  CacheFileWriter::Flush();
  std::error_code ec;
  fs::remove_all(gCacheHome, ec);
  return 0;
}
