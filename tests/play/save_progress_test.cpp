// What the player earns reaches the preferences file soon after it is
// earned, not only at quit; a save that fails is told to the player once
// per cause, tried again at the next change, and told once more by the quit
// that loses it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "framework/Core.h"
#include "framework/Files.h"
#include "framework/FolderLock.h"
#include "framework/Notifier.h"
#include "framework/ReplaceLock.h"
#include "play/PlayFixture.h"
#include "puzzle/KeyList.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"
#include "support/RenameCounter.h"
#include "support/TempHome.h"
#include "support/WorkerStall.h"

namespace {

namespace fs = std::filesystem;

// Each message with whether the game's window was still on screen then.
class WindowNotes : public fw::Notifier {
 public:
  WindowNotes() : previous_(&fw::CurrentNotifier()) { fw::SetNotifier(this); }
  ~WindowNotes() override { fw::SetNotifier(previous_); }
  void MessageBox(const std::string& text) override {
    winGame* w = winGame::Existing();
    messages.push_back(text);
    windowShown.push_back(w && w->Visible());
  }
  void Beep() override {}

  std::vector<std::string> messages;
  std::vector<bool> windowShown;

 private:
  fw::Notifier* previous_;
};

class SaveProgressTest : public PlayTest {
 public:
  // The settings folder of the test's home (also while a file stands there).
  fs::path Folder() const { return root / "config" / fw::kAppId; }
  fs::path File() const { return Folder() / "preferences"; }

  // An item of the preferences file as it is on disk.
  std::string StoredItem(const std::string& key) const {
    KeyList list;
    list.AddData(fw::ReadFile(File()).value_or(""));
    return list.GetItem(key);
  }

  // The settings folder's place is taken by a file (the folder moved aside),
  // or given back.
  void BreakFolder() {
    fs::rename(Folder(), fs::path(Folder().string() + ".aside"));
    std::ofstream(Folder()) << "not a folder";
  }
  void MendFolder() {
    fs::remove(Folder());
    fs::rename(fs::path(Folder().string() + ".aside"), Folder());
  }

  // A solve of the first level's design in shuffle mode, then the time for
  // its background save to be written and looked after.
  void Solve(winGame& w) {
    if (w.IsPuzzleSolved()) {
      w.NewPuzzle(false, "");
      hb.Advance(1000);
    }
    PlaceLevel(w, 0, 0, 0);
    w.CheckForSolvedNow();
    ASSERT_TRUE(w.IsPuzzleSolved());
    Preferences::WaitForSaves();
    hb.Advance(App::kSaveWatchMs);
  }

  // The game ends without a quit, as a killed process does: nothing more
  // is written. The next start reads what is on disk.
  winGame& KillAndStart() {
    winGame::Destroy();
    app.reset();
    ResetGameState();
    return Start();
  }
};

TEST_F(SaveProgressTest, ASolvesScoreRatingAndNextLevelAreOnDiskWithoutAQuit) {
  winGame& w = StartOneStepFromTheFirstLevel();
  const std::string levelKey = LevelManager::sEntryKey[0];
  const std::string nextKey = LevelManager::sEntryKey[1];
  StepOntoTheTarget(w);
  hb.Advance(1500);  // the test at 1100 ms, then the solve's fade
  ASSERT_TRUE(w.IsPuzzleSolved());
  const int32_t stars = AchievementManager::GetRating(levelKey);
  ASSERT_GE(stars, 0);
  Preferences::WaitForSaves();

  winGame& again = KillAndStart();
  ASSERT_EQ(HighscoreManager::Score.size(), 1u);
  EXPECT_EQ(LevelManager::GetKey(HighscoreManager::ScoreData[0]), levelKey);
  EXPECT_EQ(AchievementManager::GetRating(levelKey), stars);
  EXPECT_EQ(Preferences::LastLevelKey, nextKey);
  // The solved game is not restored: the next level is played.
  EXPECT_FALSE(again.IsPuzzleSolved());
  EXPECT_EQ(LevelManager::GetKey(again.pPiecePuzzle->ToString()), nextKey);
}

TEST_F(SaveProgressTest, AFailedSaveIsToldOncePerCauseAndTriedAgainUntilTheQuitTellsWhatIsLost) {
  winGame& w = StartGame();
  Preferences::GameMode = "shuffle";
  WindowNotes notes;
  const std::string told = "Tessora could not save your progress to " + File().string() +
                           ": a file stands where its folder should be.";

  BreakFolder();
  Solve(w);
  ASSERT_EQ(notes.messages.size(), 1u);
  EXPECT_EQ(notes.messages[0].substr(0, told.size()), told);
  EXPECT_NE(notes.messages[0].find("tries again"), std::string::npos);
  // The same cause again: the game goes on quietly with what it holds.
  Solve(w);
  EXPECT_EQ(notes.messages.size(), 1u);
  EXPECT_EQ(HighscoreManager::Score.size(), 2u);

  // The folder is back: the next solve writes everything held in memory.
  MendFolder();
  Solve(w);
  EXPECT_EQ(notes.messages.size(), 1u);
  EXPECT_EQ(StoredItem("highscore"), HighscoreManager::SaveScores());
  EXPECT_EQ(HighscoreManager::Score.size(), 3u);

  // After a save that worked, the same failure is news again; the quit
  // tells what it loses once its window has left the screen.
  BreakFolder();
  Solve(w);
  ASSERT_EQ(notes.messages.size(), 2u);
  EXPECT_EQ(notes.messages[1].substr(0, told.size()), told);
  fw::headless::ClickCloseBox(w);
  ASSERT_EQ(notes.messages.size(), 3u);
  EXPECT_EQ(notes.messages[2].substr(0, told.size()), told);
  EXPECT_NE(notes.messages[2].find("is lost"), std::string::npos);
  EXPECT_FALSE(notes.windowShown[2]);
  EXPECT_EQ(fw::ReadFile(Folder()).value_or(""), "not a folder");
}

// The save watch looks at a failing background save while it is held
// before it begins, and the write is let go in the middle of the watch's
// next look (between its look at what ended and its look at what still
// runs) and ends there if it can: it is told exactly once.
TEST_F(SaveProgressTest, AFailedBackgroundSaveIsToldOnceHoweverItsEndMeetsTheWatch) {
  winGame& w = StartGame();
  Preferences::GameMode = "shuffle";
  WindowNotes notes;
  BreakFolder();
  {
    test_support::WorkerStall stall("preferences", "preferences");
    PlaceLevel(w, 0, 0, 0);
    w.CheckForSolvedNow();
    ASSERT_TRUE(w.IsPuzzleSolved());
    stall.WaitUntilTaken();
    hb.Advance(App::kSaveWatchMs);
    EXPECT_TRUE(notes.messages.empty()) << "told before the write ended";
    stall.ReleaseInNextLook();
    hb.Advance(App::kSaveWatchMs);
  }
  Preferences::WaitForSaves();
  for (int look = 0; look < 3; ++look) hb.Advance(App::kSaveWatchMs);
  ASSERT_EQ(notes.messages.size(), 1u);
  EXPECT_NE(notes.messages[0].find("a file stands where its folder should be"), std::string::npos);
  EXPECT_FALSE(Preferences::TakeBackgroundSaves().pending);
}

// A quit right after a solve holds the settings the solve's background
// write holds (the window where it was at the last quit): whether that write
// has landed or is still running, the quit writes nothing again.
TEST_F(SaveProgressTest, AQuitWritesTheSettingsOfTheSolvesBackgroundSaveOnlyOnce) {
  StartGame();  // its quit keeps where the window was
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "the solve's write still running" : "the solve's write landed");
    Restart();
    winGame& w = StartGame();
    Preferences::GameMode = "shuffle";
    test_support::RenameCounter renames(Folder());
    ASSERT_TRUE(renames.Watching());
    {
      std::optional<test_support::WorkerStall> stall;
      if (running) stall.emplace("preferences", "preferences", std::chrono::milliseconds(200));
      PlaceLevel(w, 0, 0, 0);
      w.CheckForSolvedNow();
      ASSERT_TRUE(w.IsPuzzleSolved());
      if (running) {
        stall->WaitUntilTaken();
      } else {
        Preferences::WaitForSaves();
      }
      fw::headless::ClickCloseBox(w);
    }
    EXPECT_EQ(renames.Take("preferences"), 1);
    EXPECT_EQ(StoredItem("highscore"), HighscoreManager::SaveScores());
    EXPECT_NE(StoredItem("WindowBounds"), "");
  }
}

// The quit's message says since when the player's progress is lost: the
// last save that reached the disk in this run, or the start when none did
// (also when a background save was written but not yet looked after).
TEST_F(SaveProgressTest, TheQuitsMessageSaysSinceWhenProgressIsLost) {
  struct Road {
    const char* what;
    bool solveFirst;
    bool lookedAfter;  // the save watch took the solve's outcome before the quit
    const char* lost;
  } roads[] = {
      {"nothing saved in this run", false, false,
       "Nothing could be saved since you started Tessora: what you achieved since then is lost."},
      {"a solve saved and looked after", true, true, "What you achieved since the last save is lost."},
      {"a solve saved, the quit before the watch looked", true, false,
       "What you achieved since the last save is lost."},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    winGame& w = StartGame();
    Preferences::GameMode = "shuffle";
    WindowNotes notes;
    if (road.solveFirst) {
      PlaceLevel(w, 0, 0, 0);
      w.CheckForSolvedNow();
      ASSERT_TRUE(w.IsPuzzleSolved());
      Preferences::WaitForSaves();
      if (road.lookedAfter) hb.Advance(App::kSaveWatchMs);
    }
    BreakFolder();
    fw::headless::ClickCloseBox(w);
    ASSERT_EQ(notes.messages.size(), 1u);
    const std::string& told = notes.messages[0];
    EXPECT_EQ(told.substr(told.size() - std::string(road.lost).size()), road.lost) << told;
    MendFolder();
    Restart();
  }
}

// Where no lock keeps another game out, a background save that kept that
// game's file aside is told once, however its end meets the quit: looked
// after before it, ended but not yet looked after, or still running when
// the quit comes (the quit's own save supersedes it and carries its news
// on); in a message box, or on standard error for a quit by a signal.
TEST_F(SaveProgressTest, AFileKeptAsideByABackgroundSaveIsToldHoweverItsEndMeetsTheQuit) {
  enum class End { kLookedAfter, kEndedUnseen, kRunningAtTheQuit };
  struct Road {
    const char* what;
    End end;
    bool bySignal;
  } roads[] = {
      {"looked after before the quit", End::kLookedAfter, false},
      {"ended, the quit before the watch looked", End::kEndedUnseen, false},
      {"still running when the quit came", End::kRunningAtTheQuit, false},
      {"ended unseen, a quit by a signal", End::kEndedUnseen, true},
      {"running, a quit by a signal", End::kRunningAtTheQuit, true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    fs::create_directories(Folder());
    test_support::ScopedEnv env;
    env.Set(fw::FolderLock::kNoLockingTestVariable, Folder().string());
    env.Set("XDG_RUNTIME_DIR", "");
    winGame& w = StartGame();
    Preferences::GameMode = "shuffle";
    WindowNotes notes;
    KeyList other = KeyList::Binary();
    other.AddItem("SoundVolume", int32_t{70});
    ASSERT_TRUE(fw::WriteFileAtomic(File(), other.GetData()));
    std::string err;
    {
      std::optional<test_support::WorkerStall> stall;
      if (road.end == End::kRunningAtTheQuit)
        stall.emplace("preferences", "preferences", std::chrono::milliseconds(300));
      PlaceLevel(w, 0, 0, 0);
      w.CheckForSolvedNow();
      ASSERT_TRUE(w.IsPuzzleSolved());
      if (stall) {
        stall->WaitUntilTaken();
      } else {
        Preferences::WaitForSaves();
      }
      if (road.end == End::kLookedAfter) hb.Advance(App::kSaveWatchMs);
      if (road.bySignal) {
        testing::internal::CaptureStderr();
        app->Quit(0, fw::Application::QuitCause::kSignal);
        err = testing::internal::GetCapturedStderr();
      } else {
        fw::headless::ClickCloseBox(w);
      }
    }
    const fs::path backup = Folder() / "preferences.backup";
    EXPECT_EQ(fw::ReadFile(backup), other.GetData());
    std::vector<std::string> told = notes.messages;
    if (!err.empty()) told.push_back(err);
    EXPECT_EQ(told.size(), 1u);
    if (!told.empty()) {
      EXPECT_NE(told[0].find("What it held is kept in " + backup.string() + "; " + File().string() +
                             " now holds this game's progress."),
                std::string::npos)
          << told[0];
      const std::string opening = "Your settings file was changed by something other than this game";
      EXPECT_EQ(told[0].rfind(road.bySignal ? "tessora: " + opening : opening, 0), 0u);
    }
    fs::remove(backup);
    Restart();
  }

  // Two background saves that each kept a file of another game, neither
  // looked after when the quit comes: one message names both backups.
  fs::create_directories(Folder());
  test_support::ScopedEnv env;
  env.Set(fw::FolderLock::kNoLockingTestVariable, Folder().string());
  env.Set("XDG_RUNTIME_DIR", "");
  winGame& w = StartGame();
  WindowNotes notes;
  for (int32_t volume : {70, 71}) {
    KeyList other = KeyList::Binary();
    other.AddItem("SoundVolume", volume);
    ASSERT_TRUE(fw::WriteFileAtomic(File(), other.GetData()));
    Preferences::SaveSoon();
    Preferences::WaitForSaves();
  }
  fw::headless::ClickCloseBox(w);
  ASSERT_EQ(notes.messages.size(), 1u);
  EXPECT_NE(notes.messages[0].find("Your settings file was changed several times by something other than this game"),
            std::string::npos);
  EXPECT_NE(notes.messages[0].find("What it held each time is kept in " + (Folder() / "preferences.backup").string() +
                                   " and " + (Folder() / "preferences.backup.1").string() + "; "),
            std::string::npos)
      << notes.messages[0];
}

// Another game holds the lock beside the settings file for longer than
// the quit may wait (a minute, a fraction of a second here): the window
// leaves the screen before the quit's write begins, so no frozen window
// stays for the wait, and the failure is told when the wait has ended,
// with no window on screen; the program ends with status 1.
TEST_F(SaveProgressTest, AQuitBehindAnotherGamesLockHidesTheWindowBeforeItWaitsAndTellsAfter) {
  winGame& w = StartGame();
  Preferences::SoundVolume = 33;  // settings the file does not hold yet
  fw::ReplaceLock::TestHooks hooks;
  hooks.wait = std::chrono::milliseconds(300);
  fw::ReplaceLock::SetTestHooks(hooks);
  struct Restored {
    ~Restored() {
      fw::ReplaceLock::SetTestHooks({});
      fw::SetTemporaryNamesForTesting(nullptr);
    }
  } restored;
  fw::ReplaceLock anotherGame;
  ASSERT_EQ(anotherGame.Take(File()), fw::ReplaceLock::Outcome::kHeld);
  const std::optional<std::string> before = fw::ReadFile(File());
  WindowNotes notes;
  // The write's temporary is named just before the write, which then waits
  // for the lock.
  std::optional<bool> shownAtTheWrite;
  // Named on this thread and on the picture cache's writer alike.
  std::atomic<int> named = 0;
  fw::SetTemporaryNamesForTesting([&](const std::string& name) -> std::string {
    if (name == "preferences" && !shownAtTheWrite) shownAtTheWrite = w.Visible();
    return "." + name + ".tessora-tmp" + std::to_string(++named);
  });
  fw::headless::ClickCloseBox(w);
  ASSERT_TRUE(shownAtTheWrite) << "the quit wrote nothing";
  EXPECT_FALSE(*shownAtTheWrite) << "the window stayed on screen while the quit waited";
  ASSERT_EQ(notes.messages.size(), 1u);
  EXPECT_NE(notes.messages[0].find("could not save your progress to " + File().string() +
                                   ": another Tessora game kept it busy"),
            std::string::npos)
      << notes.messages[0];
  EXPECT_FALSE(notes.windowShown[0]) << "told with the window still on screen";
  EXPECT_EQ(fw::ReadFile(File()), before);
  EXPECT_EQ(app->ExitCode(), 1);
}

// The quit's own write throws (no memory left for it): it is a failed save
// like any other, told in a message box or, after a termination signal,
// on standard error; the settings folder is let go for the next game and
// the game ends with status 1.
TEST_F(SaveProgressTest, AQuitWhoseSaveThrowsTellsItLetsTheFolderGoAndEndsWithStatusOne) {
  for (bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "a quit by a signal" : "a quit by the close box");
    winGame& w = StartGame();
    Preferences::SoundVolume = 33;  // settings the file does not hold yet
    WindowNotes notes;
    fw::SetTemporaryNamesForTesting([](const std::string& name) -> std::string {
      if (name == "preferences") throw std::bad_alloc();
      return "." + name + ".tessora-tmp1";
    });
    std::string err;
    if (bySignal) {
      testing::internal::CaptureStderr();
      app->Quit(0, fw::Application::QuitCause::kSignal);
      err = testing::internal::GetCapturedStderr();
    } else {
      fw::headless::ClickCloseBox(w);
    }
    fw::SetTemporaryNamesForTesting(nullptr);
    const std::string told = "could not save your progress to " + File().string() + ": cannot allocate memory";
    if (bySignal) {
      EXPECT_TRUE(notes.messages.empty());
      EXPECT_EQ(err, "tessora: " + told + "\n");
    } else {
      ASSERT_EQ(notes.messages.size(), 1u);
      EXPECT_NE(notes.messages[0].find(told), std::string::npos) << notes.messages[0];
    }
    fw::FolderLock next;
    EXPECT_EQ(next.Lock(Folder()), fw::FolderLock::Outcome::kLocked);
    next.Unlock();
    EXPECT_EQ(app->ExitCode(), 1);
    Restart();
  }
}

TEST_F(SaveProgressTest, AQuitByATerminationSignalTellsAFailedSaveOnStandardErrorOnly) {
  StartGame();
  WindowNotes notes;
  BreakFolder();
  testing::internal::CaptureStderr();
  app->Quit(0, fw::Application::QuitCause::kSignal);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(notes.messages.empty());
  EXPECT_EQ(err, "tessora: could not save your progress to " + File().string() +
                     ": a file stands where its folder should be\n");
}

}  // namespace
