// One game per player: a start beside a running game (no session bus to
// hand it over) says so and ends without reading or writing anything, and
// the running game holds its settings folder until the last of its files,
// cache files still queued included, is written at quit.
#include <gtest/gtest.h>

#include <random>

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

TEST_F(GameWindowTest, TheGameHoldsItsSettingsFolderUntilItsLastFileIsWritten) {
  Start();
  const std::filesystem::path folder = PreferencesFile().parent_path();
  fw::FolderLock other;
  EXPECT_EQ(other.Lock(folder), Outcome::kBusy);
  // Cache pictures still on their way to the disk when the window closes:
  // noise, slow to encode.
  const std::filesystem::path cache = CacheModule::getCacheFolder(true);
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
  Quit();
  EXPECT_EQ(other.Lock(folder), Outcome::kLocked) << "still held after the quit";
  EXPECT_TRUE(std::filesystem::is_regular_file(PreferencesFile()));
  for (int i = 0; i < 6; ++i) {
    fw::PicturePtr written = fw::Picture::Open(cache / ("queued " + std::to_string(i) + ".dat"));
    ASSERT_TRUE(written) << i << " was not written by the quit";
    EXPECT_EQ(written->Width(), kSide);
  }
}

}  // namespace
