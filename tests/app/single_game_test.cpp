// One game per player: a start beside a running game (no session bus to
// hand it over) says so and ends without reading or writing anything, and
// the running game holds its settings folder until its quit has written the
// records; cache files still queued are written after that.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "support/GameWindowFixture.h"
#include "framework/FolderLock.h"
#include "framework/Notifier.h"
#include "framework/Picture.h"
#include "puzzle/CacheFileWriter.h"

namespace {

using Outcome = fw::FolderLock::Outcome;

TEST_F(GameWindowTest, AStartBesideARunningGameSaysSoAndReadsAndWritesNothing) {
  Start();
  Quit();  // the first game's files
  ResetGameState();
  const std::filesystem::path prefs = PreferencesFile();
  const std::filesystem::path index = CacheFolder() / "cache.db";
  const std::optional<std::string> prefsBefore = fw::ReadFile(prefs);
  const std::optional<std::string> indexBefore = fw::ReadFile(index);
  ASSERT_TRUE(prefsBefore && indexBefore);

  fw::FolderLock running;  // the other game
  ASSERT_EQ(running.Lock(prefs.parent_path()), Outcome::kLocked);
  fw::RecordingNotifier notes;
  app = std::make_unique<App>();
  hb.Launch(*app);
  EXPECT_EQ(notes.messages, std::vector<std::string>{"Tessora is already running."});
  EXPECT_TRUE(app->IsQuitting());
  EXPECT_EQ(app->ExitCode(), 0);
  EXPECT_EQ(winGame::Existing(), nullptr) << "a window was made";
  EXPECT_EQ(Preferences::RunCount, 0) << "the settings were read";
  EXPECT_FALSE(CacheModule::bLoadedCache) << "the cache index was read";
  app.reset();
  EXPECT_EQ(fw::ReadFile(prefs), prefsBefore);
  EXPECT_EQ(fw::ReadFile(index), indexBefore);

  // Once the other game has gone, the next start is the game.
  running.Unlock();
  notes.messages.clear();
  winGame& w = Start();
  EXPECT_TRUE(notes.messages.empty());
  EXPECT_FALSE(w.IsClosed());
  EXPECT_EQ(Preferences::RunCount, 2);
}

// The settings folder is held while the game runs and let go as soon as
// the quit has written the records: the picture cache files still queued
// then are written afterwards, with the folder free for the next game.
TEST_F(GameWindowTest, TheQuitLetsTheSettingsFolderGoOnceTheRecordsAreWrittenAndThenWritesTheCache) {
  Start();
  const std::filesystem::path folder = PreferencesFile().parent_path();
  fw::FolderLock other;
  EXPECT_EQ(other.Lock(folder), Outcome::kBusy);
  // Cache pictures still on their way to the disk when the window closes:
  // noise, slow to encode.
  const std::filesystem::path cache = CacheModule::getCacheFolder(true);
  // The writer's own thread is kept busy until the quit has written the
  // files queued after it, so that the quit writes them itself.
  std::atomic<bool> writerBusy{false}, release{false};
  CacheFileWriter::SaveBytesLater("first", cache / "first.dat", [&](bool) {
    writerBusy = true;
    for (int i = 0; i < 20000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  for (int i = 0; i < 20000 && !writerBusy; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(writerBusy);
  constexpr int kSide = 1200;
  std::mt19937 rng(7);
  for (int i = 0; i < 6; ++i) {
    fw::PicturePtr p = fw::Picture::Create(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
      uint32_t* row = p->Row(y);
      for (int x = 0; x < kSide; ++x) row[x] = rng() & 0xFFFFFFu;
    }
    CacheFileWriter::SaveLater(p, cache / ("queued " + std::to_string(i) + ".dat"));
  }
  // The last queued file, written by the quit, looks at the settings folder
  // and the preferences file.
  std::optional<Outcome> duringCacheWrites;
  bool recordsWritten = false;
  CacheFileWriter::SaveBytesLater("last", cache / "last.dat", [&](bool) {
    fw::FolderLock next;
    duringCacheWrites = next.Lock(folder);
    recordsWritten = std::filesystem::is_regular_file(folder / "preferences");
    release = true;
  });
  Quit();
  ASSERT_TRUE(duringCacheWrites);
  EXPECT_EQ(*duringCacheWrites, Outcome::kLocked) << "the folder was held while the picture cache was written";
  EXPECT_TRUE(recordsWritten);
  EXPECT_EQ(other.Lock(folder), Outcome::kLocked) << "still held after the quit";
  for (int i = 0; i < 6; ++i) {
    fw::PicturePtr written = fw::Picture::Open(cache / ("queued " + std::to_string(i) + ".dat"));
    ASSERT_TRUE(written) << i << " was not written by the quit";
    EXPECT_EQ(written->Width(), kSide);
  }
}

}  // namespace
