// One game per player: a start beside a running game (no session bus to
// hand it over) says so and ends without reading or writing anything, and
// the running game holds its settings folder until its quit has written the
// records; cache files still queued are written after that. A start while
// the game quits waits for those writes, however slow, and is the game.
// Whatever lock the game holds, no save replaces what another game wrote
// without keeping it and telling the player; nor a settings file the start
// could not read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "support/GameWindowFixture.h"
#include "support/TempHome.h"
#include "framework/Files.h"
#include "framework/FolderLock.h"
#include "framework/Notifier.h"
#include "framework/Picture.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/KeyList.h"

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

// The quit holds the settings folder while its records go to a slow disk
// (each sync held 0.4 s here): a start that comes meanwhile, with a wait
// far shorter than those writes, waits for them and then holds the folder,
// with the quit's records on disk.
TEST_F(GameWindowTest, AStartDuringASlowQuitWaitsForItsRecordsAndIsTheGame) {
  Start();
  const std::filesystem::path folder = PreferencesFile().parent_path();
  std::atomic<bool> quitting{false};
  std::optional<Outcome> outcome;
  std::optional<std::string> recordsWhenLocked;
  std::thread start([&] {
    // The quit's write of the records is under way once its temporary shows.
    bool writing = false;
    for (int i = 0; i < 20000 && !writing; ++i) {
      std::error_code ec;
      for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (fw::IsTemporaryName(it->path().filename().string())) writing = true;
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    quitting = writing;
    fw::FolderLock next;
    outcome = next.Lock(folder, std::chrono::milliseconds(200));
    recordsWhenLocked = fw::ReadFile(folder / "preferences");
  });
  fw::SetSyncDelayForTesting(std::chrono::milliseconds(400), "preferences");
  fw::RecordingNotifier notes;
  Quit();
  fw::SetSyncDelayForTesting(std::chrono::milliseconds(0));
  start.join();
  ASSERT_TRUE(quitting) << "the quit's write was not seen";
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, Outcome::kLocked) << "the start gave up on the quitting game";
  EXPECT_EQ(recordsWhenLocked, fw::ReadFile(folder / "preferences")) << "the folder was had before the records";
  EXPECT_TRUE(notes.messages.empty());
}

// A game may run beside another whatever lock it holds: the settings
// folder's lock may hold on one computer or one path only (a network home
// whose locks stay on each computer), the runtime folder's holds on this
// computer only, and where nothing can be locked there is none. Every save
// that finds the file changed by another game keeps that file as the
// backup and tells the player once.
TEST_F(GameWindowTest, AnotherGamesSaveIsKeptAndToldOnceWhateverLockThisGameHolds) {
  test_support::TempFolder runtime("tessora-runtime");
  std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  struct Road {
    const char* what;
    bool lockable;
    bool runtimeFolder;
  } roads[] = {
      {"the settings folder locked", true, true},
      {"locked in the runtime folder", false, true},
      {"no lock at all", false, false},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    Restart();
    const std::filesystem::path folder = fw::ConfigFolder();
    const std::filesystem::path backup = folder / "preferences.backup";
    std::filesystem::remove(backup);
    test_support::ScopedEnv env;
    env.Set(fw::FolderLock::kNoLockingTestVariable, road.lockable ? "" : folder.string());
    env.Set("XDG_RUNTIME_DIR", road.runtimeFolder ? runtime.Path().string() : "");
    fw::RecordingNotifier notes;
    Start();
    // Another game's save, twice.
    KeyList other = KeyList::Binary();
    other.AddItem("SoundVolume", int32_t{70});
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(fw::WriteFileAtomic(folder / "preferences", other.GetData()));
      SaveDuringPlay();
    }
    EXPECT_EQ(fw::ReadFile(backup), other.GetData());
    ASSERT_EQ(notes.messages.size(), 1u);
    EXPECT_EQ(notes.messages[0],
              "Your settings file was changed by something other than this game while it ran (another Tessora game "
              "on a shared home, a sync tool, an editor).\n\nWhat it held is kept in " +
                  backup.string() + "; " + (folder / "preferences").string() + " now holds this game's progress.");
    Quit();
    EXPECT_EQ(notes.messages.size(), 1u);
  }
}

// A settings file the start cannot read at all (here one larger than any
// settings file) is told at start, with the reason, and the game plays on
// its defaults; the first save keeps the file under the backup name and
// says so, and a start after that finds the game's own file and tells
// nothing.
TEST_F(GameWindowTest, ASettingsFileTheStartCannotReadIsToldThenKeptAndNamedAtTheFirstSave) {
  Start();
  Quit();
  const std::filesystem::path prefs = PreferencesFile();
  const std::filesystem::path backup = prefs.parent_path() / "preferences.backup";
  std::filesystem::resize_file(prefs, std::uintmax_t{1} << 30);
  ResetGameState();
  fw::RecordingNotifier notes;
  Start();
  ASSERT_EQ(notes.messages.size(), 1u);
  EXPECT_EQ(notes.messages[0], "Tessora could not read your settings file " + prefs.string() +
                                   ": it is larger than any settings file Tessora writes (64 MB).\n\nTessora starts "
                                   "without the records it holds (your scores, stars and settings). The file itself "
                                   "is kept: when Tessora first saves, it is kept under a backup name beside it.");
  EXPECT_EQ(Preferences::RunCount, 1) << "the records of the file were read";
  SaveDuringPlay();
  ASSERT_EQ(notes.messages.size(), 2u);
  EXPECT_EQ(notes.messages[1], "The settings file that Tessora could not read at start is kept in " +
                                   backup.string() + "; " + prefs.string() + " now holds this game's progress.");
  EXPECT_EQ(std::filesystem::file_size(backup), std::uintmax_t{1} << 30);
  Quit();
  EXPECT_EQ(notes.messages.size(), 2u) << "the quit told the backup again";
  ResetGameState();
  Start();
  EXPECT_EQ(notes.messages.size(), 2u);
  EXPECT_EQ(Preferences::RunCount, 2);
  Quit();
}

}  // namespace
