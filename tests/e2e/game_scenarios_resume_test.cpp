// Pausing and coming back in the real game: "p", the pause button and
// another window pause the game and stop the clock, a press on the board
// resumes it; a game quit in the middle (window manager, Ctrl+Q, SIGTERM)
// comes back at the next start, the same and paused.
#include <signal.h>

#include "ScenarioSupport.h"

namespace {

using namespace scenario;

// A stored game of the first level, the board a few steps off its piece.
std::string FirstLevelGame(const GameRun& run, int boardH) {
  std::vector<std::string> keys = LevelKeys(run);
  PuzzleObject piece;
  if (!keys.empty()) LevelManager::SetFromKey(piece, keys[0]);
  piece.SetSlideHorizontal(20);
  piece.SetSlideVertical(30);
  piece.SetHueShift(0);
  PuzzleObject board;
  board.FromString(piece.ToString());
  board.SetSlideHorizontal(boardH);
  board.SetHueShift(2);
  return GameState(board, piece);
}

int32_t GameTimeOf(const std::string& puzzleText) {
  PuzzleObject p;
  p.FromString(puzzleText);
  return p.GameTime;
}

class ResumeScenarios : public ScenarioTest {
 protected:
  Layout l = DesignLayout();
  fw::Rect content, board, band, info, pause;

  void Place(GameRun& run) {
    content = run.Content(kContentHeight);
    board = OnScreen(content, l.board);
    band = fw::Rect{board.Left, board.Top + board.Height / 3, board.Width, board.Height / 3};
    info = OnScreen(content, l.info);
    pause = OnScreen(content, l.pauseButton);
  }
  // The board's white frame, greyed by the veil of a paused board.
  bool FrameShown(const fw::PicturePtr& s) {
    uint32_t p = PixelAt(s, board.Left, board.Top + board.Height / 2);
    return Grey(p) >= 0xA0 && Grey(p) == int((p >> 8) & 255) && Grey(p) == int((p >> 16) & 255);
  }
  // "Paused" stands in white on the veiled board.
  bool ShowsPaused(const fw::PicturePtr& s, int whiteRunning) { return WhitePixels(s, band) > whiteRunning + 300; }
  // The board once the fade of a pause or a resume begun after the last
  // ClearLines has ended, showing the pause ("Paused" on the veil) or the
  // game resumed; null at a deadline.
  fw::PicturePtr BoardWhen(GameRun& run, bool paused, int whiteRunning, const std::string& name) {
    if (!EndReported(run, "fade")) return nullptr;
    fw::PicturePtr shot = Snap(name);
    return ShowsPaused(shot, whiteRunning) == paused ? shot : nullptr;
  }
  // The clock's figures change over two seconds and more while it runs (it
  // shows the time every second and a half, later on a busy machine).
  bool ClockMoves(const std::string& name) {
    fw::PicturePtr a = Snap(name + "-a");
    std::this_thread::sleep_for(2200ms);
    const bool moved = WaitUntil([&] { return MeanDifference(a, Screenshot(), info) > 0.0; }, 4s);
    Snap(name + "-b");
    return moved;
  }
  // They stand still over two seconds and more while it is stopped.
  bool ClockStands(const std::string& name) {
    fw::PicturePtr a = Snap(name + "-a");
    std::this_thread::sleep_for(2200ms);
    fw::PicturePtr b = Snap(name + "-b");
    return MeanDifference(a, b, info) == 0.0;
  }
};

TEST_F(ResumeScenarios, PauseByKeyButtonAndOtherWindowStopsTheClockAndAPressResumes) {
  GameRun run;
  SeedPreferences(run, FirstLevelGame(run, 60), "level");
  ASSERT_TRUE(run.Launch(kEndReports));
  Place(run);
  // No animation runs once the instructions have zoomed away.
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content) && FrameShown(s); }));
  // Wall time from each pause command to the press that resumes.
  using Clock = std::chrono::steady_clock;
  Clock::duration paused{};
  Clock::time_point pausedAt;
  auto launchedAt = Clock::now();
  // An arrow key starts the clock.
  ASSERT_TRUE(FirstKeyMoves(run, "Right")) << "the key did not move the board";
  ASSERT_TRUE(ClockMoves("running"));
  const fw::PicturePtr running = Screenshot();
  ASSERT_TRUE(running);
  int whiteRunning = WhitePixels(running, band);
  // The board at the end of each pause's fade, by what paused it; each is
  // compared with the paused board once the game has stored it.
  std::vector<std::pair<std::string, fw::PicturePtr>> pausedLooks;

  auto resumeByPress = [&](const std::string& name) {
    run.Process()->ClearLines();
    Click(board.Left + board.Width / 2, board.Top + 40);
    paused += Clock::now() - pausedAt;
    const fw::PicturePtr resumed = BoardWhen(run, false, whiteRunning, name + "-resumed");
    EXPECT_TRUE(resumed) << name << ": the press did not resume";
    // The fade ended on the board as it was before the pause.
    if (resumed) {
      const Apart apart = PixelsApart(resumed, board, running, board);
      EXPECT_EQ(apart.pixels, 0) << name << ": the resumed board is not the board before the pause: " << apart
                                 << "; " << KeepPictures({{name + "-resumed", resumed}, {"running", running}});
    }
    EXPECT_TRUE(ClockMoves(name + "-resumed")) << name << ": the clock stands after the press";
  };
  auto pausedLook = [&](const std::string& name) {
    const fw::PicturePtr shot = BoardWhen(run, true, whiteRunning, name + "-paused");
    if (shot) pausedLooks.emplace_back(name, shot);
    return shot != nullptr;
  };

  // "p".
  pausedAt = Clock::now();
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"p"}));
  EXPECT_TRUE(pausedLook("p")) << "p did not pause";
  EXPECT_TRUE(ClockStands("p-paused")) << "the clock moved while paused by p";
  resumeByPress("p");

  // The pause button.
  pausedAt = Clock::now();
  run.Process()->ClearLines();
  Click(pause.Left + pause.Width / 2, pause.Top + pause.Height / 2);
  EXPECT_TRUE(pausedLook("button")) << "the button did not pause";
  EXPECT_TRUE(ClockStands("button-paused")) << "the clock moved while paused by the button";
  resumeByPress("button");

  // Another window takes the activation.
  // (The window manager may give it to the new window at once.)
  run.Process()->ClearLines();
  pausedAt = Clock::now();
  Child other;
  ASSERT_TRUE(other.Start({"xmessage", "-geometry", "+700+650", "elsewhere"}));
  std::string otherWindow = FindWindow({"--classname", "xmessage"});
  ASSERT_FALSE(otherWindow.empty());
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", otherWindow}));
  EXPECT_TRUE(pausedLook("inactive")) << "another window did not pause";
  EXPECT_TRUE(ClockStands("inactive-paused")) << "the clock moved while another window was active";
  other.Signal(SIGTERM);
  other.WaitForExit();
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", run.WindowId()}));
  EXPECT_TRUE(ClockStands("reactivated")) << "activation alone resumed the clock";
  EXPECT_TRUE(ShowsPaused(Screenshot(), whiteRunning)) << "activation alone resumed the game";
  resumeByPress("inactive");

  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  auto open = Clock::now() - launchedAt;
  ASSERT_EQ(run.WaitForExit(), 0);
  StoredSettings s = run.ReadSettings();
  StoredGame game = ParseGame(s.gameWindowState);
  ASSERT_TRUE(game.found);
  // The stored play time holds the four running stretches of two seconds
  // and more, and none of the paused ones (over nine seconds).
  SCOPED_TRACE(::testing::Message() << "open " << std::chrono::duration<double>(open).count() << " s, paused "
                                    << std::chrono::duration<double>(paused).count() << " s");
  int32_t ticks = GameTimeOf(game.boardText);
  double runningSeconds = std::chrono::duration<double>(open - paused).count();
  EXPECT_GE(ticks, 8 * 60);
  // Each pause takes effect a little after its command (the button acts
  // 100 ms after the key): half a second of slack for each of the three.
  EXPECT_LE(ticks, (runningSeconds + 2.0) * 60) << "paused time was counted";
  EXPECT_GE(std::chrono::duration<double>(paused).count(), 9.0);

  // Each pause's fade ended on the paused board itself: the look the stored
  // game comes back with (paused), drawn headless.
  const HeadlessLook pausedBoard = HeadlessBoard(run);
  ASSERT_NE(pausedBoard.picture, nullptr);
  ASSERT_EQ(pausedBoard.board, l.board) << "the headless board canvas lies elsewhere than the window's";
  for (const auto& [name, look] : pausedLooks) {
    const Apart apart = PixelsApart(look, board, pausedBoard.picture, pausedBoard.board);
    EXPECT_EQ(apart.pixels, 0) << name << ": the board at the pause's end is not the paused board: " << apart << "; "
                               << KeepPictures({{name + "-paused", look}, {"paused-headless", pausedBoard.picture}});
  }
}

TEST_F(ResumeScenarios, GameQuitInTheMiddleComesBackTheSameAndPaused) {
  GameRun run;
  SeedPreferences(run, FirstLevelGame(run, 60), "level");
  int expectedH = 60;
  std::string piece;
  for (const char* how : {"window manager", "ctrl+q", "SIGTERM"}) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(run.Launch(kEndReports));
    Place(run);
    // No animation runs once the instructions have zoomed away.
    ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content) && FrameShown(s); }));
    fw::PicturePtr back = Snap(std::string(how) + "-back");
    if (expectedH != 60) {
      EXPECT_GT(WhitePixels(back, band), 300) << "the stored game did not come back paused";
    }
    ASSERT_TRUE(FirstKeyMoves(run, "Right")) << "the key did not move the board";  // resumes and moves one step
    Snap(std::string(how) + "-played");
    ++expectedH;
    if (std::string(how) == "window manager") {
      ASSERT_TRUE(run.CloseThroughWindowManager());
    } else if (std::string(how) == "ctrl+q") {
      ASSERT_TRUE(run.Keys({"ctrl+q"}));
    } else {
      run.Signal(SIGTERM);
    }
    ASSERT_EQ(run.WaitForExit(), 0);
    StoredGame game = ParseGame(run.ReadSettings().gameWindowState);
    ASSERT_TRUE(game.found) << "no game stored";
    EXPECT_FALSE(game.solved);
    EXPECT_EQ(game.board.h, expectedH % 100);
    EXPECT_EQ(game.board.hue, 2);
    EXPECT_GT(GameTimeOf(game.boardText), 0);
    if (piece.empty()) piece = game.pieceText;
    EXPECT_EQ(game.pieceText, piece) << "another piece came back";
  }
}

}  // namespace
