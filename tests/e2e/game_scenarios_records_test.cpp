// The player's records in the real game when the game does not end well: a
// solve is on disk seconds after it showed, so a kill -9 loses nothing of
// it; a settings folder that cannot be written (a full disk, a read-only
// folder, a file in the folder's place) is told in a message during play
// and again by the quit, which ends with status 1 and leaves the old file
// as it was; a termination signal never waits on such a message. A game
// stored on its target is won once the player resumes it. And where two
// games run beside each other, whatever lock each holds, no game erases the
// solve of another.
#include <signal.h>
#include <unistd.h>

#include <optional>

#include "ScenarioSupport.h"
#include "framework/FolderLock.h"

namespace {

using namespace scenario;
namespace fs = std::filesystem;

class RecordsScenarios : public ScenarioTest {
 protected:
  Layout l = DesignLayout();
  std::string levelKey, nextLevelKey;

  void SeedLevelGame(const GameRun& run, int above = 2, int32_t playedTicks = 0) {
    std::vector<std::string> keys;
    ASSERT_NO_FATAL_FAILURE(SeedFirstLevelGame(run, keys, above, playedTicks));
    levelKey = keys[0];
    nextLevelKey = keys[1];
  }

  // Waits for the board with its white frame, the instructions gone (they
  // close by themselves after a second at a later start).
  void WaitForBoard(GameRun& run) {
    const fw::Rect content = run.Content(kContentHeight);
    const fw::Rect board = OnScreen(content, l.board);
    ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) {
      return InfoButtonShown(s, content) && PixelAt(s, board.Left, board.Top + board.Height / 2) == 0xFFFFFFu;
    })) << "no board";
  }

  // Waits until the preferences file holds the solve of the first level,
  // written in the background while the game runs.
  bool WaitForTheSolveOnDisk(const GameRun& run) {
    return WaitUntil([&] { return run.ReadSettings().highscores == 1; });
  }

  bool GameWindowShown(GameRun& run) {
    const std::vector<std::string> shown = SearchWindows({"--pid", std::to_string(run.Pid())});
    return std::find(shown.begin(), shown.end(), run.WindowId()) != shown.end();
  }

  // The records of a solve of the first level, with no game in progress.
  void ExpectTheFirstLevelSolved(const StoredSettings& s) {
    EXPECT_EQ(s.highscores, 1);
    EXPECT_NE(s.unlocked.find(levelKey), std::string::npos) << s.unlocked;
    EXPECT_EQ(s.lastLevelKey, nextLevelKey);
    EXPECT_EQ(s.gameWindowState, "") << "the solved game was stored as a game in progress";
  }

  // A message box carries the game's name as its title.
  void ExpectTheGamesTitle(const std::string& dialog) {
    RunResult r = e2e::Run({"xprop", "-id", dialog, "WM_NAME"});
    EXPECT_NE(r.out.find("= \"Tessora\""), std::string::npos) << r.out;
  }

  // Temporaries of our writes left in a folder.
  static std::vector<std::string> TemporariesIn(const fs::path& folder) {
    std::vector<std::string> left;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (fw::IsTemporaryName(it->path().filename().string())) left.push_back(it->path().filename().string());
    return left;
  }

  void Answer(const std::string& dialog) {
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", dialog}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
  }
};

TEST_F(RecordsScenarios, ASolveIsKeptWhenTheGameIsKilledSecondsAfterIt) {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(SeedLevelGame(run));
  ASSERT_TRUE(run.Launch());
  ASSERT_NO_FATAL_FAILURE(WaitForBoard(run));
  ASSERT_TRUE(run.Keys({"Down", "Down"}));
  // The solve a second after the move, then its fade; once it has reached
  // the disk, however long that takes, the game is killed.
  ASSERT_TRUE(WaitForTheSolveOnDisk(run)) << "the solve did not reach the disk while the game ran";
  Snap("solved");
  run.Signal(SIGKILL);
  run.WaitForExit();

  StoredSettings s = run.ReadSettings();
  ExpectTheFirstLevelSolved(s);
  {
    RecordsOf records(run);
    EXPECT_GE(AchievementManager::GetRating(levelKey), 0);
  }

  // The next start plays the next level; its level list shows the first
  // level with three filled stars and its time in a badge, and the second
  // level chosen: the chosen cell's blue fill beside its preview.
  ASSERT_TRUE(run.Launch());
  ASSERT_NO_FATAL_FAILURE(WaitForBoard(run));
  ASSERT_TRUE(run.Keys({"l"}));
  const fw::Rect content = run.Content(kContentHeight);
  const fw::Rect first = PreviewCell(content, 0), second = PreviewCell(content, 1);
  ShotWhen([&](const fw::PicturePtr& s) {
    return LevelListInPlace(s, content) && StarsUnder(s, first).glyphs == 3 && StarsUnder(s, second).glyphs == 3;
  });
  fw::PicturePtr list = Snap("next-start-level-list");
  const StarLine rated = StarsUnder(list, first), unrated = StarsUnder(list, second);
  EXPECT_EQ(rated.glyphs, 3);
  EXPECT_EQ(rated.filled, 3) << "level 1 shows fewer than three stars";
  EXPECT_EQ(unrated.glyphs, 3);
  EXPECT_EQ(unrated.filled, 0) << "level 2 shows stars";
  auto besidePreview = [](const fw::Rect& p) { return fw::Rect{p.Left - 14, p.Top + 10, 8, p.Height - 20}; };
  constexpr uint32_t kChosenFill = 0x004080;
  const fw::Rect chosenStrip = besidePreview(second);
  EXPECT_GE(PixelsNear(list, chosenStrip, kChosenFill), chosenStrip.Width * chosenStrip.Height * 9 / 10)
      << "level 2 is not chosen";
  for (int other : {0, 2, 3})
    EXPECT_EQ(PixelsNear(list, besidePreview(PreviewCell(content, other)), kChosenFill), 0)
        << "level " << other + 1 << " is chosen";
  // The time badge stands at the right of the number badge, across the
  // preview's top edge: white above the edge for level 1, none for level 2.
  auto timeBadge = [](const fw::Rect& p) { return fw::Rect{p.Left + 14, p.Top - 4, 20, 4}; };
  EXPECT_GE(WhitePixels(list, timeBadge(first)), 30) << "level 1 shows no time";
  EXPECT_EQ(WhitePixels(list, timeBadge(second)), 0) << "level 2 shows a time";

  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  EXPECT_EQ(run.WaitForExit(), 0);
  s = run.ReadSettings();
  EXPECT_EQ(s.highscores, 1);
  EXPECT_EQ(s.runCount, 3);
  StoredGame game = ParseGame(s.gameWindowState);
  ASSERT_TRUE(game.found);
  RecordsOf records(run);
  EXPECT_EQ(LevelManager::GetKey(game.pieceText), nextLevelKey);
  // The rating and the time the badge shows, as the game reads them: the
  // solve a second after the first move.
  int32_t rating = -1;
  std::string time;
  AchievementManager::GetRatingAndTime(levelKey, rating, time);
  EXPECT_EQ(rating, 3);
  EXPECT_EQ(time, "0:01");
}

TEST_F(RecordsScenarios, ASettingsFolderThatCannotBeWrittenIsToldDuringPlayAndAtTheQuit) {
  const bool privateMounts = e2e::Run({"unshare", "-rm", "true"}).status == 0;
  // Far below the seeded preferences file and a picture of the cache.
  constexpr int kFileSizeLimit = 64 * 1024;
  struct Road {
    const char* name;
    bool needsMounts;  // the wrapper runs with mounts of its own
    int scores;        // highscores stored besides the game in progress
    // The shell command the game runs under (its last argument is the
    // game), for the folder given as $0.
    std::string wrapper;
    bool breakFolderAfterStart;
  } roads[] = {
      {"full-disk", true, 0,
       "seed=$(mktemp -d) && cp -a \"$0\"/. \"$seed\"/ && mount -t tmpfs -o size=256k tmpfs \"$0\" && "
       "cp -a \"$seed\"/. \"$0\"/ && rm -rf \"$seed\" && touch \"$0/lock\" \"$0/lock.playing\" && "
       "{ dd if=/dev/zero of=\"$0/filler\" bs=4096 2>/dev/null; true; } && exec \"$1\"",
       false},
      {"read-only-folder", true, 0, "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$1\"",
       false},
      {"folder-is-a-file", false, 0, "", true},
      // A limit on file size in the game's process only (as a shell, a
      // service manager or a container sets it): the cache's pictures and
      // every save of the settings are larger.
      {"file-size-limit", false, 3000, "exec prlimit --fsize=" + std::to_string(kFileSizeLimit) + " -- \"$1\"",
       false},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    if (road.needsMounts && !privateMounts) {
      std::cerr << road.name << ": skipped, no private mounts here\n";
      continue;
    }
    GameRun run;
    ASSERT_NO_FATAL_FAILURE(SeedLevelGame(run));
    if (road.scores > 0) {
      RecordsOf records(run);
      for (int i = 0; i < road.scores; ++i) {
        PuzzleObject p;
        p.GameTime = 600 + 60 * i;
        HighscoreManager::AddScore("-", p.ToString());
      }
      ASSERT_TRUE(Preferences::Save().written);
    }
    const fs::path folder = ConfigOf(run);
    const std::string before = ReadFile(run.PreferencesFile());
    ASSERT_FALSE(before.empty());
    if (road.scores > 0) {
      ASSERT_GT(before.size(), size_t{kFileSizeLimit});
    }
    std::vector<std::string> wrapper;
    if (road.needsMounts) wrapper = {"unshare", "-rm"};
    if (!road.wrapper.empty()) wrapper.insert(wrapper.end(), {"sh", "-c", road.wrapper, folder.string()});
    ASSERT_TRUE(run.Launch({}, wrapper));
    ASSERT_NO_FATAL_FAILURE(WaitForBoard(run));
    const fs::path aside = folder.string() + ".aside";
    if (road.breakFolderAfterStart) {
      fs::rename(folder, aside);
      std::ofstream(folder) << "not a folder";
    }

    // The solve's save fails: one message, and the game goes on.
    ASSERT_TRUE(run.Keys({"Down", "Down"}));
    std::string dialog = FindMessageBox(run.Pid(), 10s);
    ASSERT_FALSE(dialog.empty()) << "no message after the solve";
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", dialog}));
    Snap(std::string(road.name) + "-during-play");
    ExpectTheGamesTitle(dialog);
    ASSERT_NO_FATAL_FAILURE(Answer(dialog));
    // The game plays on: the level list slides in and comes to rest, with no
    // second message for the same cause.
    const fw::Rect content = run.Content(kContentHeight);
    ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return LevelListInPlace(s, content); }))
        << "the level list did not slide in";
    EXPECT_TRUE(FindMessageBox(run.Pid(), 500ms).empty()) << "a second message for the same cause";
    Snap(std::string(road.name) + "-plays-on");

    // The quit tries again and tells what is lost, its window already off
    // the screen; the program then ends with status 1.
    ASSERT_TRUE(run.Keys({"ctrl+q"}));
    dialog = FindMessageBox(run.Pid(), 10s);
    ASSERT_FALSE(dialog.empty()) << "the quit did not tell";
    EXPECT_FALSE(GameWindowShown(run)) << "the window stayed on screen for the quit's message";
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", dialog}));
    Snap(std::string(road.name) + "-at-quit");
    ExpectTheGamesTitle(dialog);
    ASSERT_NO_FATAL_FAILURE(Answer(dialog));
    EXPECT_EQ(run.WaitForExit(), 1);

    // The old file stays as it was, and no write left a temporary.
    const fs::path settings = road.breakFolderAfterStart ? aside : folder;
    if (road.breakFolderAfterStart) {
      EXPECT_EQ(ReadFile(folder), "not a folder");
    }
    EXPECT_EQ(ReadFile(settings / "preferences"), before);
    EXPECT_EQ(TemporariesIn(settings), std::vector<std::string>{});
    EXPECT_EQ(TemporariesIn(run.CacheFolder() / "org.example.Tessora"), std::vector<std::string>{});
  }
}

// A game quit in the second between the move onto its target and the test
// of that move comes back paused; the player resumes it and a second later
// it is won.
TEST_F(RecordsScenarios, AGameStoredOnItsTargetIsWonASecondAfterItIsResumed) {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(SeedLevelGame(run, 1, 600));  // one unit off: within the match
  ASSERT_TRUE(run.Launch());
  // Paused, the board shows veiled, without its white frame; nothing moves
  // for a while after the instructions have gone (a second after a solved
  // test would have won it).
  const fw::Rect content = run.Content(kContentHeight);
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); }));
  ASSERT_TRUE(SettledShot(content, 2s));
  Snap("restored-paused");
  EXPECT_EQ(run.ReadSettings().highscores, 0) << "won before the player resumed";
  fw::Rect board = OnScreen(content, l.board);
  Click(board.Left + board.Width / 2, board.Top + board.Height / 2);  // resumes, moves nothing
  ASSERT_TRUE(WaitForTheSolveOnDisk(run)) << "not won after the player resumed";
  Snap("won");
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  EXPECT_EQ(run.WaitForExit(), 0);
  ExpectTheFirstLevelSolved(run.ReadSettings());
}

// A termination signal (a logout) quits at once: no message waits for an
// answer, and the status tells that the save failed.
TEST_F(RecordsScenarios, ATerminationSignalWithAFailingSaveEndsAtOnceWithoutAMessage) {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(SeedLevelGame(run));
  ASSERT_TRUE(run.Launch());
  ASSERT_NO_FATAL_FAILURE(WaitForBoard(run));
  const fs::path folder = ConfigOf(run);
  fs::rename(folder, folder.string() + ".aside");
  std::ofstream(folder) << "not a folder";
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(), 1);
}

// The same folder through a second path whose locks are kept apart from the
// first's, as a network home that locks on each computer only: a FUSE view
// of the folder (bindfs, which forwards no locks), there while it lives.
class SecondPathApart {
 public:
  SecondPathApart(const fs::path& folder, const fs::path& view) : view_(view) {
    fs::create_directories(view);
    mounted_ = Run({"bindfs", "--no-allow-other", folder.string(), view.string()}).status == 0;
  }
  ~SecondPathApart() {
    if (mounted_ && Run({"fusermount", "-u", view_.string()}).status != 0) Run({"fusermount", "-u", "-z", view_.string()});
  }
  SecondPathApart(const SecondPathApart&) = delete;
  SecondPathApart& operator=(const SecondPathApart&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  fs::path view_;
  bool mounted_ = false;
};

// A second start of the same player is kept out where the settings folder
// can be locked, and where it cannot (a file system without locking) by a
// lock in the private runtime folder. Where no lock can be had at all, or
// the second game reaches the folder by a path whose locks are kept apart
// (each game holds a lock of the folder), both games run: one solves, and
// the later quit of the other keeps that file as the backup and tells the
// player, instead of erasing the solve.
TEST_F(RecordsScenarios, NoGameErasesAnothersSolveWhateverLockEachHolds) {
  enum class Road { kRuntimeFolderLock, kNoLock, kEachItsOwnFolderLock };
  for (const Road road : {Road::kRuntimeFolderLock, Road::kNoLock, Road::kEachItsOwnFolderLock}) {
    const bool runtimeFolder = road == Road::kRuntimeFolderLock;
    SCOPED_TRACE(runtimeFolder              ? "a lock in the runtime folder"
                 : road == Road::kNoLock ? "no lock at all"
                                         : "each game's lock of the folder on a path of its own");
    GameRun run;
    ASSERT_NO_FATAL_FAILURE(SeedLevelGame(run));
    const int seededRuns = run.ReadSettings().runCount;
    std::vector<std::string> env{"DBUS_SESSION_BUS_ADDRESS=unix:path=" + (run.Home() / "no-bus").string()};
    fs::path otherConfig = run.ConfigFolder();
    std::optional<SecondPathApart> view;
    if (road == Road::kEachItsOwnFolderLock) {
      otherConfig = run.Home() / "config-through-another-path";
      view.emplace(run.ConfigFolder(), otherConfig);
      if (!view->Mounted()) GTEST_SKIP() << "no FUSE here: bindfs could not show the folder under a second path";
    } else {
      env.push_back(std::string(fw::FolderLock::kNoLockingTestVariable) + "=" + ConfigOf(run).string());
    }
    if (road == Road::kNoLock) env.push_back("XDG_RUNTIME_DIR=");
    ASSERT_TRUE(run.Launch(env));
    ASSERT_NO_FATAL_FAILURE(WaitForBoard(run));

    std::vector<std::string> samePlayer{"HOME=" + run.Home().string(), "XDG_CONFIG_HOME=" + otherConfig.string(),
                                        "XDG_CACHE_HOME=" + run.CacheFolder().string(), "SDL_AUDIODRIVER=dummy"};
    samePlayer.insert(samePlayer.end(), env.begin(), env.end());
    Child other;
    ASSERT_TRUE(other.Start({TESSORA_BINARY}, samePlayer));
    const std::string otherWindow = FindWindow({"--pid", std::to_string(other.Pid())});
    ASSERT_FALSE(otherWindow.empty()) << "the second start showed nothing";
    Snap(runtimeFolder ? "second-start-runtime-lock" : "second-game-beside-the-first");
    if (runtimeFolder) {
      // "Already running": the message ends the start.
      ASSERT_NO_FATAL_FAILURE(Answer(otherWindow));
      EXPECT_EQ(other.WaitForExit(), 0);
      ASSERT_TRUE(run.Keys({"ctrl+q"}));
      EXPECT_EQ(run.WaitForExit(), 0);
      EXPECT_EQ(run.ReadSettings().runCount, seededRuns + 1) << "the second start was counted";
      continue;
    }

    // Both play; the first solves, its save is on disk, and it quits.
    ASSERT_TRUE(run.Keys({"Down", "Down"}));
    ASSERT_TRUE(WaitForTheSolveOnDisk(run)) << "the solve did not reach the disk while the game ran";
    ASSERT_TRUE(run.Keys({"ctrl+q"}));
    EXPECT_EQ(run.WaitForExit(), 0);
    ExpectTheFirstLevelSolved(run.ReadSettings());

    // The other's quit finds the file changed: it is kept, and the player
    // is told once the window has left the screen.
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", otherWindow}));
    ASSERT_TRUE(Xdotool({"key", "ctrl+q"}));
    const std::string message = FindMessageBox(other.Pid(), 10s);
    ASSERT_FALSE(message.empty()) << "the quit did not tell";
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", message}));
    Snap("kept-aside-at-quit");
    ASSERT_NO_FATAL_FAILURE(Answer(message));
    EXPECT_EQ(other.WaitForExit(), 0);

    // The solve is in the backup, the other game's records in the file.
    EXPECT_EQ(run.ReadSettings().highscores, 0);
    GameRun aside;
    fs::create_directories(aside.PreferencesFile().parent_path());
    fs::copy_file(ConfigOf(run) / "preferences.backup", aside.PreferencesFile());
    ExpectTheFirstLevelSolved(aside.ReadSettings());
  }
}

}  // namespace
