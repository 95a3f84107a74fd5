// One game per player in real windows. A second start with a session bus
// hands itself over to the running game, which comes to the front; without
// one it says "Tessora is already running." and ends. Either way nothing of
// the player's is written but by the running game. And the quit: the game
// lets its settings go once its records are written, so a start that comes
// as soon as the quitting game's window went is the game, with everything
// the quit wrote, however long the quitting process takes to end; and a
// start while the quit still writes the records, however slowly, waits for
// them and is the game, never "already running".
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameE2e.h"
#include "GameLooks.h"
#include "framework/Files.h"
#include "play/SavedGameData.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"
#include "support/ProcessState.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool HasSessionBus() {
  const char* bus = ::getenv("DBUS_SESSION_BUS_ADDRESS");
  return bus && *bus;
}

// A session bus address where none is, for a run without one.
std::string NoBus(const GameRun& run) {
  return "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (run.Home() / "no-bus").string();
}

// The run's folders, for another start by the same player.
std::vector<std::string> SamePlayer(const GameRun& run, bool bus) {
  std::vector<std::string> env{"HOME=" + run.Home().string(), "XDG_CONFIG_HOME=" + run.ConfigFolder().string(),
                               "XDG_CACHE_HOME=" + run.CacheFolder().string(), "SDL_AUDIODRIVER=dummy"};
  if (!bus) env.push_back(NoBus(run));
  return env;
}

// Every file of the player's folders with its size and time of writing.
std::map<std::string, std::string> FilesOf(const GameRun& run) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(run.Home(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ostringstream what;
    what << it->file_size(ec) << " " << fs::last_write_time(it->path(), ec).time_since_epoch().count();
    files[it->path().string()] = what.str();
  }
  return files;
}

// The same once the running game has stopped writing (its first pictures
// go to the disk in the background).
std::map<std::string, std::string> SettledFilesOf(const GameRun& run) {
  std::map<std::string, std::string> files = FilesOf(run);
  WaitUntil([&] {
    std::this_thread::sleep_for(500ms);
    std::map<std::string, std::string> now = FilesOf(run);
    const bool settled = now == files;
    files = std::move(now);
    return settled;
  });
  return files;
}

// The visible windows of a process: its game windows or any. (xdotool
// takes a window that meets any one condition unless told --all.)
std::vector<std::string> WindowsOf(pid_t pid, bool gameOnly) {
  if (gameOnly) return GameWindowsOf(pid);
  // The last argument is the pattern, matched against the classes.
  return SearchWindows({"--pid", std::to_string(pid), "--class", "."});
}

std::string ActiveWindow() {
  RunResult r = Run({"xdotool", "getactivewindow"}, 5s);
  return r.status == 0 ? r.out.substr(0, r.out.find('\n')) : "";
}

// A game started and past its start-up step: its board shows once the
// instructions of the first start are closed.
bool Started(GameRun& run) {
  const fw::Rect content = run.Content(471);
  return CloseInstructionsAtStart(run, content) &&
         ShotWhen([&](const fw::PicturePtr& s) { return BoardShown(s, content); }) != nullptr;
}

void KeepShot(const std::string& name) {
  if (const char* dir = ::getenv("TESSORA_E2E_SHOTS"))
    if (fw::PicturePtr shot = Screenshot()) shot->Save(fs::path(dir) / name);
}

TEST(SingleGameE2e, ASecondStartWithASessionBusBringsTheRunningGameToTheFront) {
  if (!HasSessionBus()) GTEST_SKIP() << "no session bus (dbus-run-session is missing)";
  GameRun run;
  ASSERT_TRUE(run.Launch());
  ASSERT_TRUE(Started(run));
  Child other;
  ASSERT_TRUE(other.Start({"xmessage", "-geometry", "+600+500", "elsewhere"}));
  const std::string otherWindow = FindWindow({"--classname", "xmessage"});
  ASSERT_FALSE(otherWindow.empty());
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", otherWindow}));
  ASSERT_NE(ActiveWindow(), run.WindowId());
  const auto before = SettledFilesOf(run);

  Child second;
  ASSERT_TRUE(second.Start({TESSORA_BINARY}, SamePlayer(run, true)));
  EXPECT_EQ(second.WaitForExit(), 0);
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == run.WindowId(); }, 10s))
      << "the running game did not come to the front";
  EXPECT_EQ(FilesOf(run), before) << "the second start wrote in the player's folders";
  EXPECT_EQ(SearchWindows({"--name", "^Tessora$"}).size(), 1u);

  other.Signal(SIGTERM);
  other.WaitForExit();
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.ReadSettings().runCount, 1) << "the second start was counted";
}

TEST(SingleGameE2e, ASecondStartWithoutASessionBusSaysSoAndWritesNothing) {
  GameRun run;
  ASSERT_TRUE(run.Launch({NoBus(run)}));
  ASSERT_TRUE(Started(run));
  const auto before = SettledFilesOf(run);

  Child second;
  ASSERT_TRUE(second.Start({TESSORA_BINARY}, SamePlayer(run, false)));
  // Its message in a window of its own, after the wait for a game that
  // might be quitting; no game window.
  std::string message;
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<std::string> shown = WindowsOf(second.Pid(), false);
    if (!shown.empty()) message = shown.front();
    return !message.empty();
  })) << "no message";
  KeepShot("already-running.png");
  EXPECT_TRUE(WindowsOf(second.Pid(), true).empty()) << "the second start opened a game window";
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", message}));
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  EXPECT_EQ(second.WaitForExit(), 0);
  EXPECT_EQ(FilesOf(run), before) << "the second start wrote in the player's folders";

  // The running game plays on and alone stores its run.
  ASSERT_FALSE(WindowsOf(run.Pid(), true).empty());
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.ReadSettings().runCount, 1) << "the second start was counted";
}

// The layer styles of a level key ("5 3 0 F": 5 and 3).
std::pair<std::string, std::string> LayerStyles(const std::string& levelKey) {
  std::istringstream in(levelKey);
  std::pair<std::string, std::string> styles;
  in >> styles.first >> styles.second;
  return styles;
}

// A layer's key in the cache's index: its place, its style and its hue.
// The first layers of a level's design start so.
std::string FirstLayerKeyOf(const std::string& level) { return "1 " + LayerStyles(level).first + " "; }

// Whether index bytes hold a picture of the first layer of a level.
bool IndexHoldsLevel(const std::string& bytes, const std::string& level) {
  KeyList index;
  index.BinaryFormat = true;
  index.AddData(bytes);
  for (int32_t i = 0; i <= index.BinUbound(); ++i)
    if (index.GetItemKey(i).rfind(FirstLayerKeyOf(level), 0) == 0) return true;
  return false;
}

// The pictures the resolution index names, each of the width it names,
// the first layer of a level's design among them.
void ExpectTheIndexedPicturesWhole(const GameRun& run, const std::string& level) {
  const fs::path cache = run.CacheFolder() / "org.example.Tessora";
  const std::optional<std::string> bytes = fw::ReadFile(cache / "cache.db");
  ASSERT_TRUE(bytes) << "no resolution index";
  KeyList index;
  index.BinaryFormat = true;
  index.AddData(*bytes);
  ASSERT_GE(index.BinUbound(), 0) << "an empty index";
  EXPECT_TRUE(IndexHoldsLevel(*bytes, level)) << "no picture of the level " << level << " in the index";
  for (int32_t i = 0; i <= index.BinUbound(); ++i) {
    std::istringstream widths(index.GetItem(i));
    for (std::string width; std::getline(widths, width, ',');) {
      const fs::path file = cache / (index.GetItemKey(i) + " " + width + ".dat");
      fw::PicturePtr picture = fw::Picture::Open(file);
      ASSERT_TRUE(picture) << file << " is missing or cut short";
      EXPECT_EQ(std::to_string(picture->Width()), width) << file;
    }
  }
}

// The temporary of a write of the cache's index under way (between its
// start and its rename) that names a picture of the level, or "" when none is.
std::string IndexWriteUnderWay(const GameRun& run, const std::string& level) {
  std::error_code ec;
  for (fs::directory_iterator it(run.CacheFolder() / "org.example.Tessora", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (fw::TemporaryOwner(name) != "cache.db") continue;
    const std::optional<std::string> bytes = fw::ReadFile(it->path());
    if (bytes && IndexHoldsLevel(*bytes, level)) return name;
  }
  return "";
}

// A game of the first level's design in progress, stored in level mode with
// a later level as the level mode's own, one whose layers both differ from
// the first's: the new puzzle "n" brings is of that level, whose pictures
// the start has not made. (A new puzzle of the same level may find all its
// pictures in the cache, at one of the three hues, and write nothing.)
void StoreAGameBeforeANewDesign(const GameRun& run, std::string& next) {
  test_support::ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", run.ConfigFolder().string());
  test_support::ResetProcessState();
  LevelManager::BuildLevelsDB();
  const std::vector<std::string>& keys = LevelManager::sEntryKey;
  ASSERT_FALSE(keys.empty());
  const auto first = LayerStyles(keys[0]);
  next.clear();
  for (const std::string& key : keys) {
    const auto styles = LayerStyles(key);
    if (next.empty() && styles.first != first.first && styles.second != first.second) next = key;
  }
  ASSERT_FALSE(next.empty()) << "no level of other layers than the first's";
  PuzzleObject piece, board;
  LevelManager::SetFromKey(piece, keys[0]);
  LevelManager::SetFromKey(board, keys[0]);
  piece.SetSlideHorizontal(30);
  board.SetSlideHorizontal(60);
  Preferences::GameMode = "level";
  Preferences::LastLevelKey = next;
  Preferences::GameWindowState = SavedGameData::Encode(board.ToString(), piece.ToString(), false);
  Preferences::Save();
  test_support::ResetProcessState();
}

// Starts the game on a slow disk for the cache's index (each sync of its
// writes held 1.5 s), asks for a new puzzle and quits while the new
// puzzle's index is being written: its temporary, which names the new
// level's pictures, is seen before the quit key and still there after it.
// Returns once the window has gone, with the moment of the quit and the new
// puzzle's level.
void NewPuzzleThenQuit(GameRun& run, bool bus, Clock::time_point& quitAt, std::string& newLevel) {
  ASSERT_NO_FATAL_FAILURE(StoreAGameBeforeANewDesign(run, newLevel));
  std::vector<std::string> env{"TESSORA_TEST_SYNC_DELAY_MS=1500", "TESSORA_TEST_SYNC_DELAY_FILE=cache.db"};
  if (!bus) env.push_back(NoBus(run));
  ASSERT_TRUE(run.Launch(env));
  ASSERT_TRUE(Started(run));
  ASSERT_TRUE(run.Keys({"n"}));
  std::string writing;
  ASSERT_TRUE(WaitUntil([&] { return !(writing = IndexWriteUnderWay(run, newLevel)).empty(); }))
      << "no write of the new puzzle's index began";
  quitAt = Clock::now();
  ASSERT_TRUE(Xdotool({"key", "ctrl+q"}));
  ASSERT_TRUE(fs::exists(run.CacheFolder() / "org.example.Tessora" / writing))
      << "the new puzzle's writes had ended before the quit";
  ASSERT_TRUE(WaitUntil([&] { return WindowsOf(run.Pid(), true).empty(); })) << "the window stayed";
}

TEST(SingleGameE2e, AStartAsSoonAsTheQuittingWindowWentIsTheGameWithEverythingTheQuitWrote) {
  for (bool bus : {true, false}) {
    if (bus && !HasSessionBus()) continue;
    SCOPED_TRACE(bus ? "with a session bus" : "without a session bus");
    GameRun run;
    Clock::time_point quitAt;
    std::string newLevel;
    ASSERT_NO_FATAL_FAILURE(NewPuzzleThenQuit(run, bus, quitAt, newLevel));
    const auto windowGone = Clock::now() - quitAt;

    Child next;
    ASSERT_TRUE(next.Start({TESSORA_BINARY}, SamePlayer(run, bus)));
    ASSERT_EQ(run.WaitForExit(), 0);
    const auto processGone = Clock::now() - quitAt;
    // A bound no healthy quit comes near, the held syncs of the cache's
    // index (a few seconds of it) included: the figure itself is measured
    // by bench/scripts/play_figures.
    EXPECT_LT(processGone, 30s);
    RecordProperty(bus ? "bus_window_gone_ms" : "window_gone_ms",
                   int(std::chrono::duration_cast<std::chrono::milliseconds>(windowGone).count()));
    RecordProperty(bus ? "bus_process_gone_ms" : "process_gone_ms",
                   int(std::chrono::duration_cast<std::chrono::milliseconds>(processGone).count()));
    StoredSettings quit = run.ReadSettings();
    EXPECT_EQ(quit.runCount, 1);
    EXPECT_FALSE(quit.gameWindowState.empty()) << "the game in progress was not stored";
    ExpectTheIndexedPicturesWhole(run, newLevel);

    // The start that came meanwhile is the game, and it read what the quit
    // wrote: it counts itself as the second start.
    const std::string nextWindow = FindGameWindow(next.Pid(), 20s);
    ASSERT_FALSE(nextWindow.empty()) << "the start after the quit found no game";
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", nextWindow}));
    ASSERT_TRUE(Xdotool({"key", "ctrl+q"}));
    ASSERT_EQ(next.WaitForExit(), 0);
    EXPECT_EQ(run.ReadSettings().runCount, 2);
    // No write was cut off: no temporary is left anywhere.
    for (const auto& [file, what] : FilesOf(run))
      EXPECT_FALSE(fw::IsTemporaryName(fs::path(file).filename().string())) << file;
  }
}

// A quitting game lets the settings folder go once its records are
// written, before it writes its picture cache: a start that comes while the quitting
// process is still busy (here stopped outright, as a very slow disk would
// keep it writing its picture cache) is the game, never "already running".
TEST(SingleGameE2e, AStartWhileTheQuittingGameIsStillBusyIsTheGame) {
  for (bool bus : {true, false}) {
    if (bus && !HasSessionBus()) continue;
    SCOPED_TRACE(bus ? "with a session bus" : "without a session bus");
    GameRun run;
    Clock::time_point quitAt;
    std::string newLevel;
    ASSERT_NO_FATAL_FAILURE(NewPuzzleThenQuit(run, bus, quitAt, newLevel));
    ::kill(run.Pid(), SIGSTOP);
    // The cache's writes still held the quitting game when its window went.
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(run.Pid()) == 'T'; }, 5s))
        << "the quit had ended before the stop";

    Child next;
    ASSERT_TRUE(next.Start({TESSORA_BINARY}, SamePlayer(run, bus)));
    const std::string nextWindow = FindGameWindow(next.Pid(), 20s);
    KeepShot(bus ? "start-beside-a-busy-quit-bus.png" : "start-beside-a-busy-quit.png");
    EXPECT_EQ(WindowsOf(next.Pid(), false).size(), 1u) << "a message beside the game window";
    ::kill(run.Pid(), SIGCONT);
    ASSERT_FALSE(nextWindow.empty()) << "the start during the quit found no game";
    EXPECT_EQ(run.WaitForExit(), 0);
    // It read the quit's records: it counts itself as the second start.
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", nextWindow}));
    ASSERT_TRUE(Xdotool({"key", "ctrl+q"}));
    ASSERT_EQ(next.WaitForExit(), 0);
    EXPECT_EQ(run.ReadSettings().runCount, 2);
  }
}

// A quit whose records go to a slow disk (each sync of the preferences file
// and of its folder held 1.5 s, as a network home or a busy disk may take)
// keeps the settings folder that long. A start 0.3 s into that quit waits
// for it and is the game, without a message, and it read what the quit
// wrote: through the menu's quit and the window's close box (whose close
// writes the records before the application's quit), with a session bus and
// without.
TEST(SingleGameE2e, AStartDuringASlowQuitIsTheGameWithoutAMessage) {
  for (bool bus : {false, true}) {
    for (bool closeBox : {false, true}) {
      if (bus && !HasSessionBus()) continue;
      SCOPED_TRACE(std::string(bus ? "with a session bus" : "without a session bus") +
                   (closeBox ? ", the close box" : ", Ctrl+Q"));
      GameRun run;
      std::vector<std::string> env{"TESSORA_TEST_SYNC_DELAY_MS=1500", "TESSORA_TEST_SYNC_DELAY_FILE=preferences"};
      if (!bus) env.push_back(NoBus(run));
      ASSERT_TRUE(run.Launch(env));
      ASSERT_TRUE(Started(run));
      const pid_t quitting = run.Pid();
      const Clock::time_point quitAt = Clock::now();
      ASSERT_TRUE(closeBox ? run.CloseThroughWindowManager() : run.Keys({"ctrl+q"}));
      std::this_thread::sleep_for(300ms);
      const char state = ProcessState(quitting);
      ASSERT_TRUE(state != 0 && state != 'Z') << "the quit was over before the start";

      Child next;
      ASSERT_TRUE(next.Start({TESSORA_BINARY}, SamePlayer(run, bus)));
      // Nothing but its game window shows, once the quit's records are
      // written.
      bool message = false;
      ASSERT_TRUE(WaitUntil(
          [&] {
            const size_t shown = WindowsOf(next.Pid(), false).size();
            const size_t games = WindowsOf(next.Pid(), true).size();
            if (shown > games) message = true;
            return games > 0 || message || ProcessState(next.Pid()) == 'Z';
          },
          30s))
          << "the start during the quit found no game";
      const auto nextShown = Clock::now() - quitAt;
      EXPECT_FALSE(message) << "a message beside the game";
      RecordProperty(std::string(bus ? "bus_" : "") + (closeBox ? "close_box_" : "") + "next_game_shown_ms",
                     int(std::chrono::duration_cast<std::chrono::milliseconds>(nextShown).count()));
      EXPECT_EQ(run.WaitForExit(), 0);
      KeepShot(std::string("start-during-a-slow-quit") + (bus ? "-bus" : "") + (closeBox ? "-close-box" : "") + ".png");
      EXPECT_EQ(WindowsOf(next.Pid(), false).size(), 1u) << "a message beside the game";

      // It read the quit's records: it counts itself as the second start.
      const std::string nextWindow = FindWindow({"--pid", std::to_string(next.Pid()), "--name", "^Tessora$"});
      ASSERT_FALSE(nextWindow.empty());
      ASSERT_TRUE(Xdotool({"windowactivate", "--sync", nextWindow}));
      ASSERT_TRUE(Xdotool({"key", "ctrl+q"}));
      ASSERT_EQ(next.WaitForExit(), 0);
      EXPECT_EQ(run.ReadSettings().runCount, 2);
    }
  }
}

}  // namespace
