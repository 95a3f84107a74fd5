// A puzzle solved in the real game by the player's hands: the game starts
// on a known stored puzzle, a drag on the board, a click and arrow keys
// bring it onto the piece, the solve follows a second later, and after the
// quit the preferences file holds the game as scored and the level as
// solved, with no game in progress.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>

#include "GameE2e.h"
#include "GameLooks.h"
#include "play/SavedGameData.h"
#include "play/SlideIn.h"
#include "puzzle/PuzzleObject.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"
#include "support/ProcessState.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// The board of the 587 x 471 point window the game opens at: its place in
// the window and its side, in points.
constexpr int kBoardLeft = 170;
constexpr int kBoardTop = 49;
constexpr int kBoardSide = 392;

// Runs with the run's preferences file as the records of this process.
template <class F>
void WithRunSettings(const GameRun& run, F f) {
  test_support::ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", run.ConfigFolder().string());
  test_support::ResetProcessState();
  f();
  test_support::ResetProcessState();
}

void Pause(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }

// A look at the game held still: the process is stopped while the screen is
// read, however long that takes, then runs on for a moment. Such looks
// follow an animation step by step whatever the speed of looking.
fw::PicturePtr HeldShot(GameRun& run) {
  run.Signal(SIGSTOP);
  const bool held = WaitUntil([&] { return ProcessState(run.Pid()) == 'T'; }, 5s);
  fw::PicturePtr shot = held ? ScreenshotAtOnce() : nullptr;
  run.Signal(SIGCONT);
  Pause(50ms);
  return shot;
}

// The time of CLOCK_MONOTONIC in milliseconds, as the game's frame log
// (TESSORA_FRAME_LOG=1) writes it.
double MonotonicMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Level 1's design stored as the game in progress in level mode: the piece
// at (30, 40) in hue 1, the board at the given slides and hue, no play time
// yet (so the game is not paused), the instructions closing after a second.
// Gives the keys of levels 1 and 2.
void StoreLevelOneGame(const GameRun& run, int boardX, int boardY, int boardHue, std::string& levelKey,
                       std::string& nextLevelKey) {
  WithRunSettings(run, [&] {
    LevelManager::BuildLevelsDB();
    ASSERT_GE(LevelManager::sEntryKey.size(), 2u);
    levelKey = LevelManager::sEntryKey[0];
    nextLevelKey = LevelManager::sEntryKey[1];
    PuzzleObject piece, board;
    LevelManager::SetFromKey(piece, levelKey);
    LevelManager::SetFromKey(board, levelKey);
    piece.SetSlideHorizontal(30);
    piece.SetSlideVertical(40);
    piece.SetHueShift(1);
    board.SetSlideHorizontal(boardX);
    board.SetSlideVertical(boardY);
    board.SetHueShift(boardHue);
    Preferences::GameMode = "level";
    Preferences::LastLevelKey = levelKey;
    Preferences::FirstRun = false;
    Preferences::GameWindowState = SavedGameData::Encode(board.ToString(), piece.ToString(), false);
    Preferences::Save();
  });
}

TEST(GameSolveE2e, DragClickAndKeysSolveAStoredLevelAndTheRecordsReachThePreferences) {
  GameRun run;
  std::string levelKey, nextLevelKey;
  // The stored game: level 1's design; the board 20 units left of the
  // piece, 3 units above it and one hue step behind.
  StoreLevelOneGame(run, 10, 37, 0, levelKey, nextLevelKey);
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_TRUE(run.Launch(kEndReports));
  const fw::Rect content = run.Content(471);
  ASSERT_EQ(content.Width, 587);
  const int bx = content.Left + kBoardLeft, by = content.Top + kBoardTop;
  // The board shows, framed, once the instructions have gone.
  fw::PicturePtr shot;
  ASSERT_TRUE(WaitUntil([&] {
    shot = Screenshot();
    const uint32_t corner = PixelAt(shot, bx, by + kBoardSide / 2);
    const uint32_t outside = PixelAt(shot, bx - 3, by + kBoardSide / 2);
    return (corner & 0xFF) > 0xA0 && (outside & 0xFF) < 0x60;
  })) << "no board at its place";
  // The instructions of a later start close by themselves after a second.
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); }));
  auto moveTo = [&](int x, int y) {
    return Xdotool({"mousemove", std::to_string(bx + x), std::to_string(by + y)});
  };
  // The game's poll has found the pointer resting at (x, y) on the board and
  // drawn the board where it put it.
  auto boardFollowed = [&](int x, int y) {
    return EndReported(run, "drag-move " + std::to_string(bx + x) + " " + std::to_string(by + y));
  };
  // A drag of 79 points right and 4 down: 79 x 100 / 391 = 20.2 and
  // 4 x 100 / 391 = 1.02, so 20 units right and 1 down. The button is let
  // go once the board, which follows the pointer at each poll, stands at
  // the last place (the first poll also starts the clock with its fade).
  ASSERT_TRUE(moveTo(100, 200));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  Pause(150ms);
  ASSERT_TRUE(moveTo(140, 210));
  ASSERT_TRUE(boardFollowed(140, 210)) << "the board did not follow the drag";
  ASSERT_TRUE(moveTo(179, 204));
  ASSERT_TRUE(boardFollowed(179, 204)) << "the board did not follow the drag";
  run.Process()->ClearLines();
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  ASSERT_TRUE(EndReported(run, "fast-render")) << "the drag's moves were not drawn";
  // A click turns the hue one step, to the piece's, with a fade that
  // swallows keys: the keys come once it has ended.
  ASSERT_TRUE(moveTo(250, 120));
  run.Process()->ClearLines();
  ASSERT_TRUE(Xdotool({"click", "1"}));
  ASSERT_TRUE(EndReported(run, "fade")) << "the click did not turn the colours";
  // The last two units down with the arrow key: without them the board
  // stays two units off and no solve follows.
  ASSERT_TRUE(run.Keys({"Down", "Down"}));
  // The solve a second after the last move, with its fade; the frame then
  // pulses between white and black for about 1.6 s (seen as at least two
  // of its greys), and the new-game button glows green. The game is held
  // at each look, so that looks of any speed follow the pulse.
  std::set<uint32_t> frameGreys;
  const auto pulseEnd = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < pulseEnd && frameGreys.size() < 2) {
    shot = HeldShot(run);
    const uint32_t frame = PixelAt(shot, bx + kBoardSide / 2, by);
    const uint32_t grey = frame & 0xFF;
    // The greys of the pulse below white (the board's own outline is light).
    const bool pulseGrey = grey % 51 == 0 && grey < 255;
    if (frame == (grey * 0x010101u) && pulseGrey && frameGreys.insert(grey).second) {
      if (const char* dir = ::getenv("TESSORA_E2E_SHOTS")) {
        shot->Save(std::filesystem::path(dir) / ("solved-" + std::to_string(grey) + ".png"));
      }
    }
  }
  EXPECT_GE(frameGreys.size(), 2u) << "the solved frame did not pulse";
  const uint32_t newButton = PixelAt(shot, content.Left + 466, content.Top + 30);
  EXPECT_GT((newButton >> 8) & 0xFF, ((newButton >> 16) & 0xFF) + 10) << std::hex << newButton;
  // In level mode the level list then slides in with the next level.
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return LevelListInPlace(s, content); }))
      << "the level list did not slide in";

  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);

  StoredSettings s = run.ReadSettings();
  EXPECT_EQ(s.highscores, 1);
  EXPECT_NE(s.unlocked.find(levelKey), std::string::npos) << s.unlocked;
  EXPECT_EQ(s.gameWindowState, "") << "a solved game is not stored";
  WithRunSettings(run, [&] {
    Preferences::Load();
    ASSERT_EQ(HighscoreManager::ScoreName.size(), 1u);
    EXPECT_EQ(HighscoreManager::ScoreName[0], "-");
    EXPECT_EQ(LevelManager::GetKey(HighscoreManager::ScoreData[0]), levelKey);
    EXPECT_GT(HighscoreManager::Score[0], 0);
    EXPECT_GE(AchievementManager::GetRating(levelKey), 0);
    EXPECT_EQ(Preferences::LastLevelKey, nextLevelKey);
    // The scored board is the piece's position and hue exactly.
    PuzzleObject scored;
    scored.FromString(HighscoreManager::ScoreData[0]);
    EXPECT_EQ(scored.SlideHorizontal(), 30);
    EXPECT_EQ(scored.SlideVertical(), 40);
    EXPECT_EQ(scored.HueShift(), 1);
    EXPECT_GT(scored.DistanceTraveled, std::hypot(20.0, 1.0) + 1);  // the drag and the keys
  });
}

// A termination signal that arrives while the solve's fade runs (its burst
// of frames, seen in the frame log) ends the game with the solve recorded
// whole: the score, the solved level and the next level, and no game in
// progress. The fade lasts a quarter of a second; on a machine so busy that
// the signal could only go after it may have ended, that start proves
// nothing and the scenario is played again from a fresh home.
TEST(GameSolveE2e, ATerminationSignalDuringTheSolvesFadeKeepsTheWholeSolve) {
  constexpr int kStarts = 4;
  int late = 0;
  for (int start = 0; start < kStarts; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    GameRun run;
    std::string levelKey, nextLevelKey;
    // Level 1's design, the board two units above the piece: one arrow key
    // brings it within the unit the test allows.
    StoreLevelOneGame(run, 30, 38, 1, levelKey, nextLevelKey);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(run.Launch({"TESSORA_FRAME_LOG=1"}));
    // The instructions of a later start close by themselves after a second.
    const fw::Rect content = run.Content(471);
    ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); }));
    run.Process()->ClearLines();
    // The window activated first: that starts nothing in the game.
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", run.WindowId()}));
    const double keyAt = MonotonicMs();
    ASSERT_TRUE(Xdotool({"key", "Down"}));
    // The solved test runs a second after the move: it is armed as the key
    // starts the clock (with a fade of its own, a quarter of a second long),
    // so no earlier than the key went. The solve's fade lasts 15 ticks: its
    // last frame comes more than 14 ticks after it began, however fast the
    // machine, so it runs until `fadeEndsNoEarlier` at least.
    const double solveNoEarlier = keyAt + 1000;
    const double fadeEndsNoEarlier = solveNoEarlier + (CrossFade::kDurationTicks - 1) * 1000.0 / 60;
    // Three frames within 40 ms after that: an animation loop presenting,
    // the solve's fade. The signal goes at once.
    std::vector<double> times;
    double signalledAt = -1;
    while (signalledAt < 0) {
      const auto line = run.Process()->WaitForLine("frame", 5s);
      if (!line) break;
      times.push_back(std::stod(line->substr(6)));
      if (times.size() < 3 || times[times.size() - 3] < solveNoEarlier) continue;
      if (times.back() - times[times.size() - 3] >= 40) continue;
      run.Signal(SIGTERM);
      signalledAt = MonotonicMs();
    }
    ASSERT_GE(signalledAt, 0) << "no fade of the solve seen";
    ASSERT_EQ(run.WaitForExit(), 0);

    // Whenever the signal came, the solve is kept whole.
    StoredSettings s = run.ReadSettings();
    EXPECT_EQ(s.highscores, 1);
    EXPECT_NE(s.unlocked.find(levelKey), std::string::npos) << s.unlocked;
    EXPECT_EQ(s.lastLevelKey, nextLevelKey);
    EXPECT_EQ(s.gameWindowState, "");
    WithRunSettings(run, [&] {
      Preferences::Load();
      EXPECT_GE(AchievementManager::GetRating(levelKey), 0);
    });
    if (HasFailure()) return;
    // Its frames came before the signal, and it had not ended: this start
    // tried what the test names.
    if (signalledAt < fadeEndsNoEarlier) {
      RecordProperty("fade_ms_left_at_the_signal", int(fadeEndsNoEarlier - signalledAt));
      RecordProperty("starts_with_a_late_signal", late);
      return;
    }
    ++late;
  }
  ADD_FAILURE() << "in " << kStarts << " starts the signal never came while the solve's fade could still run";
}

}  // namespace
