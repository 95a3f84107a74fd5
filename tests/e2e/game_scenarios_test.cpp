// A player's first sessions with the real game: the first start with its
// instructions, solving the first level with the pointer and the keys and
// opening the next one from the level list, and shuffle mode chosen on the
// game-type tiles. Each scenario ends with a normal quit and checks the
// preferences file it left.
#include "ScenarioSupport.h"

namespace {

using namespace scenario;

// Bright pixels where the instructions' title stands (above the board; the
// game itself shows only the dim backdrop and the beam there).
int TitlePixels(const fw::PicturePtr& shot, const fw::Rect& content) {
  int n = 0;
  for (int y = 5; y < 45; ++y)
    for (int x = 160; x < 360; ++x) {
      uint32_t p = PixelAt(shot, content.Left + x, content.Top + y);
      if (Grey(p) > 0x90 && ((p >> 8) & 255) > 0x90 && ((p >> 16) & 255) > 0x90) ++n;
    }
  return n;
}

// How blue a tile is: the chosen game-type tile shows its icon in blue.
double Blueness(const fw::PicturePtr& shot, const fw::Rect& r) {
  double sum = 0;
  for (int y = 0; y < r.Height; ++y)
    for (int x = 0; x < r.Width; ++x) {
      uint32_t p = PixelAt(shot, r.Left + x, r.Top + y);
      sum += int(p & 255) - int((p >> 16) & 255);
    }
  return sum / (r.Width * r.Height);
}

bool BoardFrameShown(const fw::PicturePtr& shot, const fw::Rect& board) {
  return PixelAt(shot, board.Left, board.Top + board.Height / 2) == 0xFFFFFFu &&
         PixelAt(shot, board.Left + board.Width - 1, board.Top + board.Height / 2) == 0xFFFFFFu;
}

class GameScenarios : public ScenarioTest {
 protected:
  Layout l = DesignLayout();

  // Moves the board of the stored game onto its piece: the vertical slide by
  // arrow keys, the horizontal one by a drag, the hue by clicks.
  void SolveByHand(GameRun& run, const StoredGame& game, const fw::Rect& board) {
    int dv = SlideStep(game.board.v, game.piece.v);
    int dh = SlideStep(game.board.h, game.piece.h);
    int turns = ((game.piece.hue - game.board.hue) % 3 + 3) % 3;
    SCOPED_TRACE(::testing::Message() << "board " << game.board.h << " " << game.board.v << " " << game.board.hue
                                      << ", piece " << game.piece.h << " " << game.piece.v << " " << game.piece.hue);
    // A restored game waits paused: the first arrow key resumes it (with a
    // cross-fade that swallows keys) and moves one step. The drag and the
    // clicks come once the keys' moves are drawn, each click once the fade
    // of the one before has ended.
    ASSERT_TRUE(FirstKeyMoves(run, "Down")) << "the first key did not move the board";
    dv -= 1;
    std::vector<std::string> keys(std::abs(dv), dv < 0 ? "Up" : "Down");
    // Slides one unit apart across the board show the same picture: when
    // they stand so sideways, the keys bring the board onto its target and
    // the solve may come before any drag.
    const auto fold = [](int slide) { return (slide % 100 + 100) % 100; };
    if (std::abs(fold(game.board.h) - fold(game.piece.h)) <= 1) dh = 0;
    int px = DragPixels(dh, board.Width);
    int cx = board.Left + board.Width / 2;
    int cy = board.Top + board.Height / 2;
    if (!keys.empty()) {
      if (px != 0 || turns > 0) {
        ASSERT_TRUE(KeysMove(run, keys)) << "the keys did not move the board";
      } else {
        ASSERT_TRUE(run.Keys(keys));
      }
    }
    Snap("after-keys");
    if (px != 0) {
      ASSERT_TRUE(Drag(run, cx - px / 2, cy, cx - px / 2 + px, cy)) << "the board did not follow the drag";
    }
    Snap("after-drag");
    for (int i = 0; i < turns; ++i) {
      run.Process()->ClearLines();
      Click(cx, cy + 40);
      if (i + 1 < turns) {
        ASSERT_TRUE(EndReported(run, "fade")) << "a click did not turn the colours";
      }
    }
    Snap("after-clicks");
  }
};

TEST_F(GameScenarios, FirstStartShowsTheInstructionsForTenSecondsThenTheFirstLevel) {
  GameRun run;
  auto launched = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.Launch());
  fw::Rect content = run.Content(kContentHeight);
  fw::Rect board = OnScreen(content, l.board);
  ASSERT_TRUE(WaitUntil([&] { return TitlePixels(Screenshot(), content) > 300; }, 5s)) << "no instructions at launch";
  Snap("instructions");
  std::this_thread::sleep_until(launched + 7s);
  EXPECT_GT(TitlePixels(Snap("instructions-at-7s"), content), 300) << "the instructions closed too early";
  ASSERT_TRUE(WaitUntil([&] { return TitlePixels(Screenshot(), content) < 20; }, 8s))
      << "the instructions did not close by themselves";
  EXPECT_GE(std::chrono::steady_clock::now() - launched, 9s);
  // Their zoom ends on the info button.
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); }));
  fw::PicturePtr shot = Snap("first-level");
  EXPECT_TRUE(BoardFrameShown(shot, board));
  // The selector shows Levels: its tile is the lit one.
  EXPECT_GT(Blueness(shot, OnScreen(content, l.levelsTile)), Blueness(shot, OnScreen(content, l.shuffleTile)) + 8);

  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
  StoredSettings s = run.ReadSettings();
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.runCount, 1);
  EXPECT_EQ(s.gameMode, "level");
  StoredGame game = ParseGame(s.gameWindowState);
  ASSERT_TRUE(game.found) << "no game stored at the quit";
  EXPECT_FALSE(game.solved);
  std::vector<std::string> keys = LevelKeys(run);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(LevelManager::GetKey(game.pieceText), keys[0]) << "the first puzzle is not the first level";
  EXPECT_EQ(LevelManager::GetKey(game.boardText), keys[0]);
}

TEST_F(GameScenarios, SolvingTheFirstLevelByHandOpensTheListOnTheNextLevel) {
  GameRun run;
  // A first start, closed at once, leaves the first level in the stored game.
  ASSERT_TRUE(run.Launch());
  {
    const fw::Rect content = run.Content(kContentHeight);
    ASSERT_TRUE(CloseInstructionsAtStart(run, content));
    ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return BoardFrameShown(s, OnScreen(content, l.board)); }));
  }
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
  StoredGame game = ParseGame(run.ReadSettings().gameWindowState);
  ASSERT_TRUE(game.found);
  std::vector<std::string> keys = LevelKeys(run);
  ASSERT_GE(keys.size(), 2u);
  ASSERT_EQ(LevelManager::GetKey(game.pieceText), keys[0]);

  ASSERT_TRUE(run.Launch(kEndReports));
  fw::Rect content = run.Content(kContentHeight);
  fw::Rect board = OnScreen(content, l.board);
  // No animation runs once the instructions have zoomed away.
  ASSERT_TRUE(
      ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content) && BoardFrameShown(s, board); }))
      << "the board did not come back";
  fw::PicturePtr before = Snap("restored");
  ASSERT_NO_FATAL_FAILURE(SolveByHand(run, game, board));

  // The solve: the board cross-fades to its solved look, the frame pulses,
  // then the level list slides in over the game area.
  fw::PicturePtr solved;
  ASSERT_TRUE(WaitUntil([&] {
    solved = Screenshot();
    return MeanDifference(solved, before, board) > 5 && !BoardFrameShown(solved, board);
  }, 15s)) << "the board was not solved";
  Snap("solved");
  // In place, the keys are taken again (a tenth of a second after the
  // slide's last step).
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return LevelListInPlace(s, content); }, 20s))
      << "the level list did not slide in";
  ASSERT_TRUE(EndReported(run, "list-in")) << "the level list's slide did not end";
  Snap("level-list");

  // Return opens the selected entry: the next level, which slides in once
  // the list has gone.
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"Return"}));
  ASSERT_TRUE(EndReported(run, "slide-in")) << "no new puzzle after opening a level";
  ASSERT_TRUE(BoardFrameShown(Screenshot(), board)) << "no board after opening a level";
  Snap("next-level");
  // For bench/scripts/play_figures.py: the game's peak resident memory over
  // the whole scenario, written where TESSORA_E2E_PEAK_RSS_FILE asks.
  if (const char* out = ::getenv("TESSORA_E2E_PEAK_RSS_FILE")) {
    std::string status = ReadFile("/proc/" + std::to_string(run.Pid()) + "/status");
    size_t at = status.find("VmHWM:");
    if (at != std::string::npos) std::ofstream(out) << std::atol(status.c_str() + at + 6) << "\n";
  }
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);

  StoredSettings s = run.ReadSettings();
  EXPECT_EQ(s.highscores, 1);
  EXPECT_EQ(s.lastLevelKey, keys[1]);
  StoredGame next = ParseGame(s.gameWindowState);
  ASSERT_TRUE(next.found);
  EXPECT_EQ(LevelManager::GetKey(next.pieceText), keys[1]) << "the level opened from the list is not the next one";
  EXPECT_FALSE(next.solved);
  RecordsOf records(run);
  EXPECT_NE(AchievementManager::GetUnlockedList().find(keys[0]), std::string::npos) << "the solved level is not stored";
  EXPECT_GE(AchievementManager::GetRating(keys[0]), 1) << "the solved level carries no stars";
  EXPECT_EQ(AchievementManager::GetRating(keys[1]), -1);
}

TEST_F(GameScenarios, ShuffleChosenOnTheTilesAppliesAtTheNextPuzzleAndSpaceFollowsASolve) {
  GameRun run;
  std::vector<std::string> keys = LevelKeys(run);
  ASSERT_FALSE(keys.empty());
  // A stored game of the first level whose board is three units right of
  // its piece.
  PuzzleObject piece;
  LevelManager::SetFromKey(piece, keys[0]);
  piece.SetSlideHorizontal(40);
  piece.SetSlideVertical(60);
  piece.SetHueShift(1);
  PuzzleObject board;
  board.FromString(piece.ToString());
  board.SetSlideHorizontal(43);
  SeedPreferences(run, GameState(board, piece), "level");

  ASSERT_TRUE(run.Launch(kEndReports));
  fw::Rect content = run.Content(kContentHeight);
  fw::Rect boardRect = OnScreen(content, l.board);
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) {
    return InfoButtonShown(s, content) && BoardFrameShown(s, boardRect);
  }));
  fw::Rect shuffle = OnScreen(content, l.shuffleTile);
  fw::Rect levels = OnScreen(content, l.levelsTile);
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", run.WindowId()}));
  Click(shuffle.Left + shuffle.Width / 2, shuffle.Top + shuffle.Height / 2);
  ShotWhen([&](const fw::PicturePtr& s) { return Blueness(s, shuffle) > Blueness(s, levels) + 8; });
  fw::PicturePtr chosen = Snap("shuffle-chosen");
  EXPECT_GT(Blueness(chosen, shuffle), Blueness(chosen, levels) + 8) << "the shuffle tile is not lit";

  // The puzzle on the board stays; three steps left solve it, and in
  // shuffle mode no level list follows.
  // The restored game waits paused: the first key resumes it and moves one
  // step; the cross-fade of the resume swallows keys, so the rest follow it.
  ASSERT_TRUE(FirstKeyMoves(run, "Left")) << "the first key did not move the board";
  ASSERT_TRUE(run.Keys({"Left", "Left"}));
  Snap("before-solve");
  fw::PicturePtr solved;
  ASSERT_TRUE(WaitUntil([&] {
    solved = Screenshot();
    return !BoardFrameShown(solved, boardRect);
  }, 10s)) << "the board was not solved";
  // The frame's pulse over, the game area stays where it is: a level list
  // would follow the pulse at once, and space would then bring no puzzle
  // (the list's slide and the open list take no keys).
  ASSERT_TRUE(EndReported(run, "solved-pulse", 30s)) << "the solved frame did not pulse";
  fw::PicturePtr after = Snap("after-pulse");
  EXPECT_LT(MeanDifference(after, solved, OnScreen(content, l.info)), 3) << "the game area moved after a shuffle solve";
  EXPECT_TRUE(BoardFrameShown(after, boardRect)) << "the solved frame did not end white";

  // Space on the solved board: the next puzzle, a shuffle one.
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"space"}));
  ASSERT_TRUE(EndReported(run, "slide-in", 10s)) << "space brought no new puzzle";
  const fw::PicturePtr nextPuzzle = Snap("next-puzzle");
  EXPECT_TRUE(BoardFrameShown(nextPuzzle, boardRect) && MeanDifference(nextPuzzle, after, boardRect) > 5)
      << "space brought no new puzzle";
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);

  StoredSettings s = run.ReadSettings();
  EXPECT_EQ(s.gameMode, "shuffle");
  EXPECT_EQ(s.highscores, 1);
  StoredGame next = ParseGame(s.gameWindowState);
  ASSERT_TRUE(next.found);
  EXPECT_FALSE(next.solved);
  EXPECT_NE(next.pieceText, piece.ToString());
  // The solve came before the next puzzle, so it still counted in level mode.
  RecordsOf records(run);
  EXPECT_GE(AchievementManager::GetRating(keys[0]), 1);
}

// A player who solves a level and quits while the level list is shown
// finds the next level at the next start, not the solved one again.
TEST_F(GameScenarios, QuitOnTheListAfterASolveStartsTheNextLevel) {
  GameRun run;
  std::vector<std::string> keys = LevelKeys(run);
  ASSERT_GE(keys.size(), 2u);
  PuzzleObject piece;
  LevelManager::SetFromKey(piece, keys[0]);
  piece.SetSlideHorizontal(10);
  piece.SetSlideVertical(90);
  piece.SetHueShift(2);
  PuzzleObject board;
  board.FromString(piece.ToString());
  board.SetSlideVertical(88);
  SeedPreferences(run, GameState(board, piece), "level");

  ASSERT_TRUE(run.Launch(kEndReports));
  fw::Rect content = run.Content(kContentHeight);
  fw::Rect boardRect = OnScreen(content, l.board);
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) {
    return InfoButtonShown(s, content) && BoardFrameShown(s, boardRect);
  }));
  ASSERT_TRUE(FirstKeyMoves(run, "Down")) << "the first key did not move the board";  // resumes and moves one step
  ASSERT_TRUE(run.Keys({"Down"}));
  fw::PicturePtr solved;
  ASSERT_TRUE(WaitUntil([&] {
    solved = Screenshot();
    return !BoardFrameShown(solved, boardRect);
  }, 10s)) << "the board was not solved";
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return LevelListInPlace(s, content); }, 20s))
      << "the level list did not slide in";
  Snap("level-list");
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
  StoredSettings s = run.ReadSettings();
  EXPECT_EQ(s.lastLevelKey, keys[1]);
  EXPECT_TRUE(s.gameWindowState.empty()) << "a solved game was stored";

  ASSERT_TRUE(run.Launch());
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) {
    return InfoButtonShown(s, content) && BoardFrameShown(s, boardRect);
  }));
  Snap("next-start");
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  ASSERT_EQ(run.WaitForExit(), 0);
  StoredGame next = ParseGame(run.ReadSettings().gameWindowState);
  ASSERT_TRUE(next.found);
  EXPECT_EQ(LevelManager::GetKey(next.pieceText), keys[1]) << "the next start is not on the next level";
}

}  // namespace
