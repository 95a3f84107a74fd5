// Reading costs of the stored records and the refusal of hostile picture
// files:
// - BM_ReadList: walking a stored list of n entries (linear: see the
//   complexity fit in the output);
// - BM_LoadScores / BM_SetUnlockList: the two record readers on lists of 1,
//   4 and 10 MiB (the highscore reader stops at its cap, the solved-level
//   reader keeps one entry per level key);
// - BM_PreferencesLoadLargest: start-up reading of the largest preferences
//   file a player can produce (4001 games, every level solved);
// - BM_OpenHostilePicture: Picture::Open of the damaged picture files, with
//   the growth of the process's peak memory as a counter;
// - BM_CacheIndexLoad / BM_CacheIndexStore: reading the picture cache's
//   resolution index ("cache.db") at start-up and writing it back, at 1,000,
//   10,000 and 60,000 keys (per_key: the time per key, which stays level
//   when the work is linear);
// - BM_KeyListTakeAll: taking every pair of a list by its key, one lookup
//   per pair, as a reader that removes what it finds.
//
// Every run works in temporary settings and cache folders.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "framework/Files.h"
#include "framework/Picture.h"
#include "puzzle/CacheModule.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using fw::Picture;

std::string GameText(int32_t ticks, const std::string& key) {
  PuzzleObject puzzle;
  LevelManager::SetFromKey(puzzle, key);
  puzzle.GameTime = ticks;
  return puzzle.ToString();
}

std::string ScoreEntry(int32_t ticks) {
  KeyList entry = KeyList::Binary();
  entry.AddItem("n", "-");
  entry.AddItem("d", GameText(ticks, "3 20 1 T"));
  return entry.GetData();
}

std::string LevelEntry(const std::string& key) {
  KeyList entry = KeyList::Binary();
  entry.AddItem("k", key);
  entry.AddItem("d", GameText(600, key));
  return entry.GetData();
}

std::vector<std::string> AllLevelKeys() {
  std::vector<std::string> keys;
  for (int s1 : {2, 3, 4, 5})
    for (int s2 : {2, 3, 4, 5, 20, 30, 40, 50})
      for (int ct : {0, 1, 2})
        for (const char* wr : {"T", "F"})
          keys.push_back(std::to_string(s1) + " " + std::to_string(s2) + " " + std::to_string(ct) + " " + wr);
  return keys;
}

// A list of about `bytes` bytes made of copies of one entry under a key.
std::string ListOf(const std::string& key, const std::string& entry, size_t bytes) {
  KeyList list = KeyList::Binary();
  for (size_t size = 0; size < bytes; size += entry.size() + key.size() + 2) list.AddItem(key, entry);
  return list.GetData();
}

void BM_ReadList(benchmark::State& state) {
  const std::string list = ListOf("e", ScoreEntry(600), static_cast<size_t>(state.range(0)) << 20);
  int64_t entries = 0;
  for (auto _ : state) {
    KeyListReader reader(list);
    std::string_view key, value;
    entries = 0;
    while (reader.Next(key, value)) ++entries;
    benchmark::DoNotOptimize(entries);
  }
  state.SetComplexityN(static_cast<int64_t>(list.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size()));
  state.counters["entries"] = static_cast<double>(entries);
}

void BM_LoadScores(benchmark::State& state) {
  const std::string list = ListOf("e", ScoreEntry(600), static_cast<size_t>(state.range(0)) << 20);
  for (auto _ : state) HighscoreManager::LoadScores(list, true);
  state.counters["games"] = static_cast<double>(HighscoreManager::Score.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}

void BM_SetUnlockList(benchmark::State& state) {
  const std::string list = ListOf("", LevelEntry("3 20 1 T"), static_cast<size_t>(state.range(0)) << 20);
  for (auto _ : state) AchievementManager::SetUnlockList(list);
  state.counters["levels"] = static_cast<double>(AchievementManager::sKey.size());
  state.SetComplexityN(static_cast<int64_t>(list.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}

// The largest preferences file the game writes: every game of the kept
// highscore list, every level solved, a stored game.
void FillLargestRecords() {
  HighscoreManager::Score.clear();
  HighscoreManager::ScoreName.clear();
  HighscoreManager::ScoreData.clear();
  HighscoreManager::ScoreNew.clear();
  for (int i = 0; i < HighscoreManager::kMaxStoredScores; ++i) {
    HighscoreManager::ScoreName.push_back("-");
    HighscoreManager::ScoreData.push_back(GameText(600 + i, "3 20 1 T"));
    HighscoreManager::Score.push_back(600 + i);
  }
  AchievementManager::sKey.clear();
  AchievementManager::sKeyData.clear();
  for (const std::string& key : AllLevelKeys()) AchievementManager::AddUnlocked(key, GameText(600, key));
  Preferences::GameWindowState = std::string(4096, 'x');
}

void BM_PreferencesLoadLargest(benchmark::State& state) {
  FillLargestRecords();
  Preferences::Save();
  const auto size = fs::file_size(Preferences::GetPrefFile(false));
  for (auto _ : state) Preferences::Load();
  state.counters["file_bytes"] = static_cast<double>(size);
  state.counters["games"] = static_cast<double>(HighscoreManager::Score.size());
  state.counters["levels"] = static_cast<double>(AchievementManager::sKey.size());
}

// One save of the largest file: 0 the whole save as the quit makes it
// (the file taken, written beside the old one, flushed to the disk and
// renamed); 1 what a save after a solve costs the game's own thread (the
// settings taken and handed to the background writer, whose write is not
// counted).
void BM_PreferencesSaveLargest(benchmark::State& state) {
  FillLargestRecords();
  const bool background = state.range(0) == 1;
  for (auto _ : state) {
    if (background) {
      Preferences::SaveSoon();
      state.PauseTiming();
      Preferences::WaitForSaves();
      state.ResumeTiming();
    } else {
      benchmark::DoNotOptimize(Preferences::Save());
    }
  }
  state.SetLabel(background ? "game thread, background write" : "whole save");
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(Preferences::GetPrefFile(false)));
  state.counters["games"] = static_cast<double>(HighscoreManager::Score.size());
}

const char* const kHostilePictures[] = {"gif-20000.gif", "gif-60395-fuzzed.gif", "svg-16384.svg", "ico-fuzzed.ico",
                                        "png-20000-header.png"};

void BM_OpenHostilePicture(benchmark::State& state) {
  const char* name = kHostilePictures[state.range(0)];
  const fs::path file = fs::path(TESSORA_PICTURE_DATA) / name;
  struct rusage before {}, after {};
  ::getrusage(RUSAGE_SELF, &before);
  bool opened = false;
  for (auto _ : state) opened = Picture::Open(file) != nullptr;
  ::getrusage(RUSAGE_SELF, &after);
  state.SetLabel(name);
  state.counters["opened"] = opened ? 1 : 0;
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss) / 1024.0;
}

// A resolution index of n keys, as a long-used cache may hold: keys of
// layers and glosses with three widths each, every hundredth the key before
// it in capitals (kept as a second entry; the first one serves).
void WriteCacheIndex(int64_t n) {
  KeyList list = KeyList::Binary();
  static const char* const kPrefixes[] = {"1 3 ", "2 20 ", "gloss "};
  std::string key;
  for (int64_t i = 0; i < n; ++i) {
    if (i % 100 == 99) {
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
      key = kPrefixes[i % 3] + std::to_string(i);
    }
    list.AddItem(key, std::to_string(400 + i % 5 * 100) + ",800,1600");
  }
  const fs::path folder = CacheModule::getCacheFolder(true);
  fw::WriteFileAtomic(folder / "cache.db", list.GetData());
}

// The time per item of n, under `name`; the complexity fit gets n too.
void TimePerItem(benchmark::State& state, const char* name, int64_t n) {
  state.SetComplexityN(n);
  state.counters[name] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_CacheIndexLoad(benchmark::State& state) {
  CacheModule::ResetState();
  WriteCacheIndex(state.range(0));
  for (auto _ : state) {
    // A start-up: nothing loaded yet (forgetting the last load is no part
    // of it).
    state.PauseTiming();
    CacheModule::ResetState();
    state.ResumeTiming();
    CacheModule::MultiKeys_Load();
  }
  state.counters["keys"] = static_cast<double>(CacheModule::IndexEntries().size());
  TimePerItem(state, "per_key", state.range(0));
  CacheModule::ResetState();
}

void BM_CacheIndexStore(benchmark::State& state) {
  CacheModule::ResetState();
  WriteCacheIndex(state.range(0));
  CacheModule::MultiKeys_Load();
  for (auto _ : state) {
    CacheModule::multiKeysSaved = false;
    CacheModule::MultiKeys_Store(true);
  }
  state.counters["keys"] = static_cast<double>(CacheModule::IndexEntries().size());
  TimePerItem(state, "per_key", state.range(0));
  CacheModule::ResetState();
}

void BM_KeyListTakeAll(benchmark::State& state) {
  const int64_t n = state.range(0);
  KeyList source = KeyList::Binary();
  for (int64_t i = 0; i < n; ++i) source.AddItem("k" + std::to_string(i), "v");
  const std::string data = source.GetData();
  int64_t taken = 0;
  for (auto _ : state) {
    KeyList list;
    list.RemoveItemsAsFound = true;
    list.AddData(data);
    taken = 0;
    for (int64_t i = 0; i < n; ++i) {
      const std::string key = "k" + std::to_string(i);
      taken += list.HasItem(key) && !list.GetItem(key).empty();
    }
    benchmark::DoNotOptimize(taken);
  }
  state.counters["taken"] = static_cast<double>(taken);
  TimePerItem(state, "per_pair", n);
}

// 1,000, 10,000 and 60,000 keys or pairs, in real time (the index store
// waits for the disk), with the fit of the time to the count.
void AtLongIndexSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(60000)->Complexity(benchmark::oN)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ReadList)->Arg(1)->Arg(4)->Arg(10)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScores)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetUnlockList)->Arg(1)->Arg(4)->Arg(10)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreferencesLoadLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreferencesSaveLargest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenHostilePicture)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheIndexLoad)->Apply(AtLongIndexSizes);
BENCHMARK(BM_CacheIndexStore)->Apply(AtLongIndexSizes);
BENCHMARK(BM_KeyListTakeAll)->Apply(AtLongIndexSizes);

int main(int argc, char** argv) {
  test_support::TempHome home(test_support::HomeScope::Full, "tessora-records-bench");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
