// The real game on an awkward home: Ctrl and Alt held at launch offer to
// clear the picture cache; a damaged or cut preferences file, a damaged
// stored game, a cache folder that is a file and a read-only configuration
// folder still give a game that starts and plays (a preferences file not
// read whole is told at start and kept at the quit; a read-only folder
// makes the quit say that it could not save), and no stored file is damaged
// or replaced by a worse one.
#include <sys/stat.h>
#include <unistd.h>

#include "ScenarioSupport.h"

namespace {

using namespace scenario;
namespace fs = std::filesystem;

fs::path CacheOf(const GameRun& run) { return run.CacheFolder() / "org.example.Tessora"; }

class DamageScenarios : public ScenarioTest {
 protected:
  Layout l = DesignLayout();

  // A message box of the game, answered with Return.
  void AnswerMessage(GameRun& run, const std::string& name) {
    const std::string dialog = FindMessageBox(run.Pid());
    ASSERT_FALSE(dialog.empty()) << name << ": no message box";
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", dialog}));
    Snap(name + "-message");
    ASSERT_TRUE(Xdotool({"key", "Return"}));
  }

  // The quit stored a whole game in progress. A fresh puzzle starts at
  // random slides, and the keys that show the game plays may land it on its
  // target: then no game is in progress, and the solve is stored instead.
  static void ExpectAWholeGameOrASolve(const StoredSettings& s, const std::string& name) {
    if (s.gameWindowState.empty() && s.highscores > 0) return;
    EXPECT_TRUE(ParseGame(s.gameWindowState).found) << name << ": the quit did not store a whole game";
  }

  // Where a message of the game comes at start.
  enum class AtStart { kNothing, kMessageOverTheWindow, kMessageBeforeTheWindow };

  // The game starts, shows its board and answers a key that moves the board.
  // A message box at start is answered with Return: one over the game's
  // window, or one that comes before the window shows. With `saveFails`
  // the quit says that it could not save and ends with status 1; with
  // `quitTells` it says something else and ends with 0.
  void StartsAndPlays(GameRun& run, const std::string& name, const std::vector<std::string>& wrapper = {},
                      AtStart atStart = AtStart::kNothing, bool saveFails = false, bool quitTells = false) {
    if (atStart == AtStart::kMessageBeforeTheWindow) {
      ASSERT_TRUE(run.Start(kEndReports, wrapper));
      ASSERT_NO_FATAL_FAILURE(AnswerMessage(run, name));
      ASSERT_TRUE(run.WaitForWindow()) << name << ": no window";
    } else {
      ASSERT_TRUE(run.Launch(kEndReports, wrapper)) << name << ": no window";
    }
    if (atStart == AtStart::kMessageOverTheWindow) {
      ASSERT_NO_FATAL_FAILURE(AnswerMessage(run, name));
    }
    const fw::Rect content = run.Content(kContentHeight);
    fw::Rect board = OnScreen(content, l.board);
    // The board with its frame, the instructions gone (no animation runs
    // then).
    ASSERT_TRUE(CloseInstructionsAtStart(run, content)) << name << ": the instructions did not go";
    ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) {
      return InfoButtonShown(s, content) && PixelAt(s, board.Left, board.Top + board.Height / 2) == 0xFFFFFFu;
    })) << name << ": no board";
    fw::PicturePtr before = Snap(name + "-started");
    // The first key starts the clock with a fade that swallows keys: the
    // others come once it is over.
    ASSERT_TRUE(FirstKeyMoves(run, "Right")) << name << ": the key did not move the board";
    ASSERT_TRUE(KeysMove(run, {"Right", "Right", "Right", "Right", "Right", "Down", "Down", "Down"}))
        << name << ": the keys did not move the board";
    fw::PicturePtr after = Snap(name + "-played");
    EXPECT_GT(MeanDifference(before, after, board), 1.0) << name << ": the board did not move";
    ASSERT_TRUE(run.Keys({"ctrl+q"}));
    if (saveFails || quitTells) {
      ASSERT_NO_FATAL_FAILURE(AnswerMessage(run, name + "-quit"));
    }
    EXPECT_EQ(run.WaitForExit(), saveFails ? 1 : 0) << name;
  }
};

TEST_F(DamageScenarios, CtrlAltAtLaunchOffersToClearTheCacheClearEmptiesItCancelKeepsIt) {
  GameRun run;
  ASSERT_TRUE(run.Launch());
  // Started: the board with its frame once the instructions are closed.
  const fw::Rect content = run.Content(kContentHeight);
  const fw::Rect board = OnScreen(content, l.board);
  ASSERT_TRUE(CloseInstructionsAtStart(run, content));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) {
    return PixelAt(s, board.Left, board.Top + board.Height / 2) == 0xFFFFFFu;
  }));
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
  ASSERT_TRUE(fs::is_directory(CacheOf(run)));
  { std::ofstream(CacheOf(run) / "left-over") << "old picture"; }

  ASSERT_TRUE(Xdotool({"keydown", "ctrl", "alt"}));
  ASSERT_TRUE(run.Start());
  std::string dialog = FindWindow({"--pid", std::to_string(run.Pid())});
  ASSERT_TRUE(Xdotool({"keyup", "ctrl", "alt"}));
  ASSERT_FALSE(dialog.empty()) << "no window at a launch with Ctrl and Alt held";
  // The game's window waits behind the dialog; Return picks "Clear", which
  // is done before the window shows.
  EXPECT_TRUE(fs::exists(CacheOf(run) / "left-over"));
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", dialog}));
  Snap("clear-caches");
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  ASSERT_TRUE(run.WaitForWindow());
  Snap("after-clear");
  EXPECT_FALSE(fs::exists(CacheOf(run) / "left-over")) << "Clear left the cache folder's files";
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.ReadSettings().runCount, 2);

  // Cancel (Escape) keeps the cache.
  { std::ofstream(CacheOf(run) / "left-over") << "old picture"; }
  ASSERT_TRUE(Xdotool({"keydown", "ctrl", "alt"}));
  ASSERT_TRUE(run.Start());
  dialog = FindWindow({"--pid", std::to_string(run.Pid())});
  ASSERT_TRUE(Xdotool({"keyup", "ctrl", "alt"}));
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", dialog}));
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  ASSERT_TRUE(run.WaitForWindow());
  EXPECT_TRUE(fs::exists(CacheOf(run) / "left-over")) << "Cancel cleared the cache";
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.ReadSettings().runCount, 3);
}

TEST_F(DamageScenarios, DamagedFilesAndFoldersStillGiveAGameAndNoWorseFiles) {
  // A damaged preferences file: the start says so before the board shows,
  // the game plays on the defaults, and the quit says where it kept the
  // file and writes a sound one.
  {
    GameRun run;
    fs::create_directories(ConfigOf(run));
    const std::string damaged("\x04\x07GameMo\xff\xff\x00\x13garbage", 20);
    { std::ofstream(run.PreferencesFile(), std::ios::binary) << damaged; }
    ASSERT_NO_FATAL_FAILURE(
        StartsAndPlays(run, "damaged-preferences", {}, AtStart::kMessageBeforeTheWindow, false, true));
    EXPECT_EQ(ReadFile(ConfigOf(run) / "preferences.backup"), damaged) << "the file was not kept";
    StoredSettings s = run.ReadSettings();
    EXPECT_EQ(s.gameMode, "level");
    ExpectAWholeGameOrASolve(s, "damaged-preferences");
  }
  // A preferences file cut short inside its list of solved levels (a disk
  // fault, a sync tool): the start says so before the board shows, the game
  // plays with the scores that lay before the cut, and the quit says where
  // it kept the file, which holds the player's bytes as they were.
  {
    GameRun run;
    const int scores = 3;
    {
      RecordsOf records(run);
      for (int i = 0; i < scores; ++i) {
        PuzzleObject p;
        LevelManager::SetFromKey(p, LevelManager::sEntryKey[i]);
        p.GameTime = 600 + 60 * i;
        HighscoreManager::AddScore("-", p.ToString());
        AchievementManager::AddUnlocked(LevelManager::sEntryKey[i], p.ToString());
      }
      ASSERT_TRUE(Preferences::Save().written);
    }
    const std::string whole = ReadFile(run.PreferencesFile());
    const size_t solvedLevels = whole.find("AchieveList");
    ASSERT_NE(solvedLevels, std::string::npos);
    const std::string cut = whole.substr(0, solvedLevels + 11 + 6);
    ASSERT_TRUE(fw::WriteFileAtomic(run.PreferencesFile(), cut));
    ASSERT_NO_FATAL_FAILURE(StartsAndPlays(run, "cut-preferences", {}, AtStart::kMessageBeforeTheWindow, false, true));
    EXPECT_EQ(ReadFile(ConfigOf(run) / "preferences.backup"), cut) << "the file was not kept as it was";
    EXPECT_GE(run.ReadSettings().highscores, scores) << "the scores read from the cut file were lost";
  }
  // A settings file the game cannot read at all, one larger than any
  // settings file and one it is not allowed to read: the start says so
  // before the board shows, the game plays on its defaults, and the quit
  // says where it kept the file; nothing of it is lost.
  for (const bool tooLarge : {true, false}) {
    const std::string name = tooLarge ? "oversized-preferences" : "unreadable-preferences";
    SCOPED_TRACE(name);
    GameRun run;
    SeedPreferences(run, "", "shuffle");
    const fs::path backup = ConfigOf(run) / "preferences.backup";
    std::vector<std::string> wrapper;
    if (tooLarge) {
      fs::resize_file(run.PreferencesFile(), std::uintmax_t{1} << 30);
    } else {
      ::chmod(run.PreferencesFile().c_str(), 0);
      // Root passes over modes: the game runs without that power.
      if (::geteuid() == 0) wrapper = {"setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--"};
    }
    const std::uintmax_t size = fs::file_size(run.PreferencesFile());
    ASSERT_NO_FATAL_FAILURE(StartsAndPlays(run, name, wrapper, AtStart::kMessageBeforeTheWindow, false, true));
    ASSERT_TRUE(fs::exists(backup)) << "the file was not kept";
    EXPECT_EQ(fs::file_size(backup), size);
    if (!tooLarge) {
      ::chmod(backup.c_str(), 0600);
      std::ifstream kept(backup, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
      GameRun reader;
      fs::create_directories(reader.PreferencesFile().parent_path());
      std::ofstream(reader.PreferencesFile(), std::ios::binary) << bytes;
      EXPECT_EQ(reader.ReadSettings().gameMode, "shuffle") << "the kept file lost its records";
    }
    EXPECT_EQ(run.ReadSettings().gameMode, "level") << "the quit did not write the game's own file";
  }
  // A stored game cut short: the game starts and plays, and the next quit
  // stores a whole game.
  {
    GameRun run;
    PuzzleObject piece;
    PuzzleObject board;
    board.FromString(piece.ToString());
    std::string state = GameState(board, piece);
    SeedPreferences(run, state.substr(0, state.size() / 2), "level");
    ASSERT_NO_FATAL_FAILURE(StartsAndPlays(run, "damaged-game"));
    ExpectAWholeGameOrASolve(run.ReadSettings(), "damaged-game");
  }
  // A stored game in an unknown form: the key list reader says so in a
  // message box; once answered, the game plays and the quit stores a whole
  // game in place of the damaged one.
  {
    GameRun run;
    SeedPreferences(run, "\x07not a key list", "level");
    ASSERT_NO_FATAL_FAILURE(StartsAndPlays(run, "unknown-game-form", {}, AtStart::kMessageOverTheWindow));
    ExpectAWholeGameOrASolve(run.ReadSettings(), "unknown-game-form");
  }
  // The cache folder is a file: the game plays without a cache and leaves
  // the file alone.
  {
    GameRun run;
    fs::create_directories(run.CacheFolder());
    { std::ofstream(CacheOf(run)) << "not a folder"; }
    ASSERT_NO_FATAL_FAILURE(StartsAndPlays(run, "cache-is-a-file"));
    EXPECT_EQ(ReadFile(CacheOf(run)), "not a folder");
    EXPECT_TRUE(run.ReadSettings().found);
  }
  // A read-only configuration folder: the game starts and plays; the quit
  // says it could not save, and the preferences file stays as it was.
  {
    GameRun run;
    SeedPreferences(run, "", "shuffle");
    std::string before = ReadFile(run.PreferencesFile());
    ASSERT_FALSE(before.empty());
    std::vector<std::string> wrapper;
    std::string folder = ConfigOf(run).string();
    if (::geteuid() == 0) {
      // Permissions do not bind root: a private read-only mount does.
      if (e2e::Run({"unshare", "-rm", "true"}).status != 0) GTEST_SKIP() << "no private mounts for a read-only folder";
      wrapper = {"unshare", "-rm", "sh", "-c",
                 "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$1\"", folder};
    } else {
      ::chmod(folder.c_str(), 0555);
      ::chmod(run.PreferencesFile().c_str(), 0444);
    }
    ASSERT_NO_FATAL_FAILURE(StartsAndPlays(run, "read-only-config", wrapper, AtStart::kNothing, true));
    EXPECT_EQ(ReadFile(run.PreferencesFile()), before) << "the preferences file changed in a read-only folder";
    EXPECT_EQ(run.ReadSettings().gameMode, "shuffle");
    ::chmod(folder.c_str(), 0755);
  }
}

}  // namespace
