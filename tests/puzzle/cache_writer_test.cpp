// The cache file writer's Flush: every file handed over is written when it
// returns, the caller writes queued files itself while the writer's thread
// is busy, and the writes of one file still land in the order they were
// handed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/Files.h"
#include "framework/Picture.h"
#include "puzzle/CacheFileWriter.h"
#include "support/ProcessState.h"
#include "support/TempHome.h"

namespace {

// A picture of noise: slow to encode, so the writer's thread is busy with it
// for a while.
fw::PicturePtr Noise(int side, uint32_t seed) {
  fw::PicturePtr p = fw::Picture::Create(side, side);
  std::mt19937 rng(seed);
  for (int y = 0; y < side; ++y) {
    uint32_t* row = p->Row(y);
    for (int x = 0; x < side; ++x) row[x] = rng() & 0xFFFFFFu;
  }
  return p;
}

TEST(CacheFileWriterFlush, WritesEverythingHandedOverAndTheWritesOfOneFileInOrder) {
  test_support::TempHome home{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state;
  const std::filesystem::path folder = home.CacheHome();
  std::mutex mutex;
  std::vector<int> doneOfSame;
  std::set<std::thread::id> writers;
  auto note = [&](std::thread::id id) {
    std::lock_guard<std::mutex> lock(mutex);
    writers.insert(id);
  };
  // The writer's thread is held inside a first write's callback until the
  // caller of Flush has written a file itself; then both write the rest.
  std::promise<void> writerBusy;
  std::atomic<bool> release{false};
  CacheFileWriter::SaveBytesLater("hold", folder / "hold", [&](bool) {
    writerBusy.set_value();
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  writerBusy.get_future().wait();
  CacheFileWriter::SaveLater(Noise(1500, 1), folder / "large.dat");
  constexpr int kVersions = 60;
  for (int i = 0; i < kVersions; ++i) {
    CacheFileWriter::SaveBytesLater("version " + std::to_string(i), folder / "same", [&, i](bool ok) {
      EXPECT_TRUE(ok);
      std::lock_guard<std::mutex> lock(mutex);
      doneOfSame.push_back(i);
      writers.insert(std::this_thread::get_id());
      release = true;
    });
    if (i % 3 == 0)
      CacheFileWriter::SaveBytesLater(std::string(20000, 'x'), folder / ("other " + std::to_string(i)),
                                      [&](bool) { note(std::this_thread::get_id()); });
  }
  CacheFileWriter::Flush();

  EXPECT_EQ(fw::ReadFile(folder / "same").value_or(""), "version " + std::to_string(kVersions - 1));
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(doneOfSame.size(), static_cast<size_t>(kVersions));
  EXPECT_TRUE(std::is_sorted(doneOfSame.begin(), doneOfSame.end())) << "two writes of one file overtook each other";
  for (int i = 0; i < kVersions; i += 3)
    EXPECT_EQ(fw::ReadFile(folder / ("other " + std::to_string(i))).value_or("").size(), 20000u) << i;
  fw::PicturePtr large = fw::Picture::Open(folder / "large.dat");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->Width(), 1500);
  EXPECT_TRUE(writers.count(std::this_thread::get_id())) << "the caller of Flush only waited";
}

}  // namespace

namespace {

// A write of a cache file clears what killed writes of that file left
// beside it, only while the game alone writes the cache (it holds the
// lock that keeps other copies of the game out); nothing else goes.
TEST(CacheFileWriter, ClearsItsFilesStaleTemporariesOnlyAsTheSoleWriter) {
  for (const bool sole : {false, true}) {
    SCOPED_TRACE(sole ? "the sole writer" : "other games may write");
    test_support::TempHome home{test_support::HomeScope::CacheOnly};
    test_support::ProcessStateScope state;
    fw::ForgetSweptFoldersForTesting();
    const std::filesystem::path folder = home.CacheHome();
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : {".cache.db.tessora-tmp7", ".layer 800.dat.tessora-tmp7", ".cache.db.tmp7"}) {
      std::ofstream(folder / name) << "left";
      std::filesystem::last_write_time(folder / name, anHourAgo);
    }
    CacheFileWriter::SetSoleWriter(sole);
    CacheFileWriter::SaveBytesLater("index", folder / "cache.db");
    CacheFileWriter::Flush();
    EXPECT_EQ(std::filesystem::exists(folder / ".cache.db.tessora-tmp7"), !sole);
    EXPECT_TRUE(std::filesystem::exists(folder / ".layer 800.dat.tessora-tmp7")) << "another file's";
    EXPECT_TRUE(std::filesystem::exists(folder / ".cache.db.tmp7")) << "no mark of the game";
    EXPECT_EQ(fw::ReadFile(folder / "cache.db"), "index");
  }
}

}  // namespace
