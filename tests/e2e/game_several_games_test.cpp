// Several games of one player in the real program, and what their saves may
// touch: a save beside a settings file that is a link into a folder of the
// player's removes only what a killed save of that file left; two games
// where nothing can be locked, ended by one logout, both keep their
// records; a quit whose save failed lets go of the settings folder before
// its message, so a new start does not wait for the player's answer; an
// empty lock that a crash left beside the settings file holds up no quit;
// another game holding the lock beside the settings file (a game of a
// shared home in the middle of its save, or one stopped there with Ctrl+Z)
// neither freezes the fourth start's window nor leaves the window of a quit
// on screen while that quit waits for it.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <set>

#include "ScenarioSupport.h"
#include "framework/FolderLock.h"
#include "framework/ReplaceLock.h"

namespace {

using namespace scenario;
namespace fs = std::filesystem;

class SeveralGames : public ScenarioTest {
 protected:
  // The first level's game in progress with the board `above` units above
  // the piece, in a home started `runs` times before.
  void SeedGame(const GameRun& run, int above = 2, int32_t runs = 1) {
    std::vector<std::string> keys;
    ASSERT_NO_FATAL_FAILURE(SeedFirstLevelGame(run, keys, above));
    RecordsOf records(run);
    Preferences::RunCount = runs;
    ASSERT_TRUE(Preferences::Save().written);
  }

  // The environment of another start of the same player.
  static std::vector<std::string> SamePlayer(const GameRun& run, const std::vector<std::string>& more) {
    std::vector<std::string> env{"HOME=" + run.Home().string(), "XDG_CONFIG_HOME=" + run.ConfigFolder().string(),
                                 "XDG_CACHE_HOME=" + run.CacheFolder().string(), "SDL_AUDIODRIVER=dummy"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }

  // No session bus: a second start is not handed over to the first.
  static std::string NoBus(const GameRun& run) {
    return "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (run.Home() / "no-bus").string();
  }

  // Whether the settings file holds that the review prompt was shown.
  static bool ReviewPromptStored(const GameRun& run) {
    KeyList list;
    list.AddData(ReadFile(run.PreferencesFile()));
    return Preferences::ItemToBool(Preferences::LoadItem(list, "ShownReviewDialog", false));
  }

  // The "frame" lines the game printed so far.
  static int FramesOf(GameRun& run) {
    const std::vector<std::string>& lines = run.Process()->Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                           [](const std::string& l) { return l.rfind("frame ", 0) == 0; }));
  }

  static int MsSince(std::chrono::steady_clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
  }
};

// The settings file is a link into the player's folder of dotfiles, which
// holds files that look like temporaries and one that a killed save of the
// settings left an hour ago: the game's save removes that one only.
TEST_F(SeveralGames, ASaveBesideALinkedSettingsFileRemovesOnlyItsOwnTemporary) {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(SeedGame(run));
  const fs::path dotfiles = run.Home() / "dotfiles";
  fs::create_directories(dotfiles);
  fs::rename(run.PreferencesFile(), dotfiles / "tessora.prefs");
  fs::create_symlink(dotfiles / "tessora.prefs", run.PreferencesFile());
  const std::set<std::string> players = {".vimrc.tmp1", ".notes.tmp42", ".thesis.odt.tmp7", ".tessora.prefs.tmp3",
                                         ".notes.tessora-tmp5"};
  const std::string ours = ".tessora.prefs.tessora-tmp12";
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const std::string& name : players) {
    std::ofstream(dotfiles / name) << "the player's";
    fs::last_write_time(dotfiles / name, anHourAgo);
  }
  std::ofstream(dotfiles / ours) << "left by a killed save";
  fs::last_write_time(dotfiles / ours, anHourAgo);

  ASSERT_TRUE(run.Launch());
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  EXPECT_EQ(run.WaitForExit(), 0);

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dotfiles)) left.insert(entry.path().filename().string());
  std::set<std::string> expected = players;
  expected.insert("tessora.prefs");
  EXPECT_EQ(left, expected);
  for (const std::string& name : players) EXPECT_EQ(ReadFile(dotfiles / name), "the player's") << name;
  EXPECT_TRUE(fs::is_symlink(run.PreferencesFile()));
  EXPECT_EQ(run.ReadSettings().runCount, 2) << "the quit's save did not land";
}

// Two games where no lock can be had, each with records of its own (the
// second started from a file written meanwhile: another board, another
// count of starts), end by one logout (SIGTERM to both at once): both
// quits save at the same moment, and both games' records are on disk
// afterwards, in the settings file and in backups, every time: at natural
// speed, and with a slow disk (each sync of the settings held), where both
// games look at the file long before either replaces it.
TEST_F(SeveralGames, TwoGamesEndedByOneLogoutBothKeepTheirRecords) {
  for (int round = 0; round < 4; ++round) {
    const bool slowDisk = round % 2 == 1;
    SCOPED_TRACE(std::to_string(round) + (slowDisk ? ", a slow disk" : ", natural speed"));
    GameRun run;
    ASSERT_NO_FATAL_FAILURE(SeedGame(run, 2, 1));
    std::vector<std::string> unlocked{
        std::string(fw::FolderLock::kNoLockingTestVariable) + "=" + ConfigOf(run).string(), NoBus(run),
        "XDG_RUNTIME_DIR="};
    if (slowDisk)
      unlocked.insert(unlocked.end(), {"TESSORA_TEST_SYNC_DELAY_MS=400", "TESSORA_TEST_SYNC_DELAY_FILE=preferences"});
    ASSERT_TRUE(run.Launch(unlocked));
    ASSERT_NO_FATAL_FAILURE(SeedGame(run, 5, 5));
    Child other;
    ASSERT_TRUE(other.Start({TESSORA_BINARY}, SamePlayer(run, unlocked)));
    ASSERT_FALSE(FindGameWindow(other.Pid()).empty()) << "the second game showed nothing";
    ::kill(run.Pid(), SIGTERM);
    ::kill(other.Pid(), SIGTERM);
    EXPECT_EQ(run.WaitForExit(), 0);
    EXPECT_EQ(other.WaitForExit(), 0);

    // Each file's count of starts and board: the first game's (its second
    // start, the board two above) and the second's (its sixth, five above).
    std::set<std::pair<int32_t, int>> records;
    for (const auto& entry : fs::directory_iterator(ConfigOf(run))) {
      const std::string name = entry.path().filename().string();
      if (name != "preferences" && name.rfind("preferences.backup", 0) != 0) continue;
      GameRun reader;
      fs::create_directories(reader.PreferencesFile().parent_path());
      fs::copy_file(entry.path(), reader.PreferencesFile());
      const StoredSettings stored = reader.ReadSettings();
      const StoredGame game = ParseGame(stored.gameWindowState);
      EXPECT_TRUE(game.found) << name;
      records.insert({stored.runCount, game.board.v});
    }
    EXPECT_TRUE(records.count({2, 38})) << "the first game's records were replaced unseen";
    EXPECT_TRUE(records.count({6, 35})) << "the second game's records were replaced unseen";
  }
}

// Where nothing can be locked, a crash or a power loss left the replace
// lock beside the settings file empty an hour ago: it is a crash's
// remains, cleared at once, so the quit saves and ends as usual instead
// of waiting for it and failing.
TEST_F(SeveralGames, AnEmptyReplaceLockLeftAnHourAgoNeverHoldsUpTheQuit) {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(SeedGame(run));
  const fs::path lock = ConfigOf(run) / fw::ReplaceLockNameFor("preferences");
  std::ofstream{lock};
  fs::last_write_time(lock, fs::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_TRUE(run.Launch({std::string(fw::FolderLock::kNoLockingTestVariable) + "=" + ConfigOf(run).string(),
                          NoBus(run), "XDG_RUNTIME_DIR="}));
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  // A quit that waited for the lock would take a minute and end with 1.
  EXPECT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.ReadSettings().runCount, 2) << "the quit's save did not land";
  EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
}

// The fourth start, with another game holding the lock beside the settings
// file (this test holds it, as a live game of this computer): the prompt
// comes at once, the window plays on behind and after it (the instructions
// close by themselves, a key moves the board), and the prompt's setting is
// on disk as soon as the lock is let go. A save of the prompt that waited on
// the window's thread would show nothing until the lock's minute was over.
TEST_F(SeveralGames, TheFourthStartBehindAnotherGamesLockPromptsAtOnceAndPlaysOn) {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(SeedGame(run));
  {
    RecordsOf records(run);
    Preferences::RunCount = 3;
    Preferences::ShownReviewDialog = false;
    ASSERT_TRUE(Preferences::Save().written);
  }
  ASSERT_FALSE(ReviewPromptStored(run));
  fw::ReplaceLock anotherGame;
  ASSERT_EQ(anotherGame.Take(run.PreferencesFile()), fw::ReplaceLock::Outcome::kHeld);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.Start(kEndReports));
  // Far less than the lock's minute.
  const std::string prompt = FindMessageBox(run.Pid(), 20s);
  ASSERT_FALSE(prompt.empty()) << "no prompt while the lock was held";
  const int promptMs = MsSince(started);
  const int framesBeforeThePrompt = FramesOf(run);
  ASSERT_TRUE(run.WaitForWindow());
  // The window draws behind the prompt.
  ASSERT_TRUE(run.Process()->WaitForLine("frame ")) << "the window drew nothing behind the prompt";
  Snap("the-prompt-behind-a-held-lock");
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", prompt}));
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  // The instructions close by themselves a second after the prompt, and a
  // key moves the board: the window plays, the lock still held.
  ASSERT_TRUE(EndReported(run, "instructions-zoom")) << "the instructions did not close";
  ASSERT_TRUE(run.Keys({"Down"}));
  ASSERT_TRUE(EndReported(run, "fast-render")) << "the move was not drawn";
  const int framesWhileHeld = FramesOf(run);
  const int heldMs = MsSince(started);
  EXPECT_FALSE(ReviewPromptStored(run)) << "written past another game's lock";

  anotherGame.Release();
  ASSERT_TRUE(WaitUntil([&] { return ReviewPromptStored(run); })) << "the prompt's setting did not reach the disk";
  EXPECT_TRUE(FindMessageBox(run.Pid(), 100ms).empty()) << "a message after the lock was let go";
  std::cout << "prompt after " << promptMs << " ms (" << framesBeforeThePrompt << " frames before it); "
            << framesWhileHeld << " frames in the " << heldMs << " ms the lock was held\n";
  RecordProperty("prompt_ms", promptMs);
  RecordProperty("frames_while_held", framesWhileHeld);
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  EXPECT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.ReadSettings().runCount, 4);
}

// A quit while another game holds the lock beside the settings file (and
// wrote the file: it is kept aside): the window leaves the screen at once,
// however long the quit's write waits for the lock; a start that comes
// meanwhile waits for the quitting game, and once the lock is let go the
// quit tells what it kept, in a message with no game window beside it, and
// the start is the game with the quit's records.
TEST_F(SeveralGames, AQuitBehindAnotherGamesLockTakesItsWindowAwayAtOnceAndTellsWhenTheWaitEnds) {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(SeedGame(run));
  ASSERT_TRUE(run.Launch({NoBus(run)}));
  fw::ReplaceLock anotherGame;
  ASSERT_EQ(anotherGame.Take(run.PreferencesFile()), fw::ReplaceLock::Outcome::kHeld);
  KeyList other = KeyList::Binary();
  other.AddItem("SoundVolume", int32_t{70});
  ASSERT_TRUE(fw::WriteFileAtomic(run.PreferencesFile(), other.GetData()));

  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  const auto quitAt = std::chrono::steady_clock::now();
  // Far less than the lock's minute.
  ASSERT_TRUE(WaitUntil([&] { return GameWindowsOf(run.Pid()).empty(); }, 20s)) << "the window stayed";
  const int goneMs = MsSince(quitAt);
  Snap("the-quit-waiting-behind-a-held-lock");
  const char state = ProcessState(run.Pid());
  EXPECT_TRUE(state != 0 && state != 'Z') << "the quit did not wait for the lock";
  EXPECT_TRUE(SearchWindows({"--pid", std::to_string(run.Pid())}).empty()) << "a window of the quit on screen";
  EXPECT_EQ(ReadFile(run.PreferencesFile()), other.GetData()) << "written past another game's lock";
  Child next;
  ASSERT_TRUE(next.Start({TESSORA_BINARY}, SamePlayer(run, {NoBus(run)})));

  anotherGame.Release();
  const std::string message = FindMessageBox(run.Pid(), 20s);
  ASSERT_FALSE(message.empty()) << "the quit did not tell what it kept";
  EXPECT_TRUE(GameWindowsOf(run.Pid()).empty()) << "the window came back for the message";
  const RunResult transient = e2e::Run({"xprop", "-id", message, "WM_TRANSIENT_FOR"});
  EXPECT_EQ(transient.out.find("window id"), std::string::npos) << "the message has a parent: " << transient.out;
  // The settings folder was let go before the message: the start is the
  // game, with the quit's records, while the message waits.
  const std::string window = FindGameWindow(next.Pid(), 20s);
  ASSERT_FALSE(window.empty()) << "the start during the quit found no game";
  Snap("the-quits-message-and-the-next-game");
  EXPECT_TRUE(FindMessageBox(next.Pid(), 100ms).empty()) << "the start was told a game runs";
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", message}));
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  EXPECT_EQ(run.WaitForExit(), 0);
  std::cout << "window gone " << goneMs << " ms after the quit key\n";
  RecordProperty("window_gone_ms", goneMs);
  EXPECT_EQ(ReadFile(ConfigOf(run) / "preferences.backup"), other.GetData());

  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", window}));
  ASSERT_TRUE(Xdotool({"key", "ctrl+q"}));
  EXPECT_EQ(next.WaitForExit(), 0);
  // The start read the quit's records: it counts itself as the third.
  EXPECT_EQ(run.ReadSettings().runCount, 3);
}

// A quit under a limit on file size cannot save and says so; while its
// message waits for the player, a new start is already the game.
TEST_F(SeveralGames, AStartDuringTheQuitsFailureMessageIsTheGameAtOnce) {
  GameRun run;
  ASSERT_NO_FATAL_FAILURE(SeedGame(run));
  {
    // Far more records than the limit lets the game write.
    RecordsOf records(run);
    for (int i = 0; i < 3000; ++i) {
      PuzzleObject p;
      p.GameTime = 600 + 60 * i;
      HighscoreManager::AddScore("-", p.ToString());
    }
    ASSERT_TRUE(Preferences::Save().written);
  }
  const std::string before = ReadFile(run.PreferencesFile());
  ASSERT_TRUE(run.Launch({NoBus(run)}, {"prlimit", "--fsize=65536", "--"}));
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  const std::string message = FindMessageBox(run.Pid(), 10s);
  ASSERT_FALSE(message.empty()) << "the quit did not tell";

  Child next;
  ASSERT_TRUE(next.Start({TESSORA_BINARY}, SamePlayer(run, {NoBus(run)})));
  const std::string window = FindGameWindow(next.Pid(), 10s);
  EXPECT_FALSE(window.empty()) << "the new start waited for the quitting game's message";
  Snap("a-new-game-beside-the-quits-message");
  EXPECT_TRUE(FindMessageBox(next.Pid(), 100ms).empty()) << "the new start was told a game runs";
  EXPECT_FALSE(FindMessageBox(run.Pid(), 100ms).empty()) << "the quit's message went unanswered";

  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", message}));
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  EXPECT_EQ(run.WaitForExit(), 1);
  if (!window.empty()) {
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", window}));
    ASSERT_TRUE(Xdotool({"key", "ctrl+q"}));
  }
  EXPECT_EQ(next.WaitForExit(), 0);
  EXPECT_NE(ReadFile(run.PreferencesFile()), before) << "the new game's quit saved nothing";
}

}  // namespace
