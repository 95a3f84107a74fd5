// The board in the real window: the slide-in of a new puzzle reaches the
// screen frame by frame and ends on the same board a headless drawing of
// that puzzle shows; the animation loops present about one frame per
// refresh of the display, not as many as the machine allows; a
// deactivation while the clock runs pauses the game, ending its fade on the
// paused board, and stops the clock; a hint's hand stopped by a press on
// the board reports its end as cut.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "GameE2e.h"
#include "GameLooks.h"
#include "ScenarioSupport.h"
#include "app/BoardLayout.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

using scenario::kWindowWidth;
constexpr int kContentHeight = 471;

using scenario::DesignLayout;
using scenario::Layout;

// Mean absolute channel difference of two areas of the same size.
double MeanDifference(const fw::PicturePtr& a, const fw::Rect& ra, const fw::PicturePtr& b, const fw::Rect& rb) {
  double sum = 0;
  int n = 0;
  for (int y = 2; y < ra.Height - 2; y += 3)
    for (int x = 2; x < ra.Width - 2; x += 3) {
      uint32_t p = PixelAt(a, ra.Left + x, ra.Top + y);
      uint32_t q = PixelAt(b, rb.Left + x, rb.Top + y);
      for (int s : {0, 8, 16}) sum += std::abs(int((p >> s) & 255) - int((q >> s) & 255));
      n += 3;
    }
  return n ? sum / n : 0;
}

// Pixels of near white in an area (the board's picture under the veil has none).
int WhitePixels(const fw::PicturePtr& shot, const fw::Rect& r) {
  int n = 0;
  for (int y = 2; y < r.Height - 2; ++y)
    for (int x = 2; x < r.Width - 2; ++x) {
      uint32_t p = PixelAt(shot, r.Left + x, r.Top + y);
      if (((p >> 16) & 255) >= 235 && ((p >> 8) & 255) >= 235 && (p & 255) >= 235) ++n;
    }
  return n;
}

fw::Rect OnScreen(const fw::Rect& content, const fw::Rect& r) {
  return fw::Rect{content.Left + r.Left, content.Top + r.Top, r.Width, r.Height};
}

using scenario::HeadlessBoard;
using scenario::PixelsApart;

TEST(GameBoardE2e, SlideInShowsInBetweenFramesAndEndsOnTheNewBoard) {
  GameRun run;
  ASSERT_TRUE(run.Launch(kEndReports));
  Layout l = DesignLayout();
  fw::Rect content = run.Content(kContentHeight);
  fw::Rect board = OnScreen(content, l.board);
  ASSERT_TRUE(CloseInstructionsAtStart(run, content));
  // The board as it stays (no animation runs once the instructions have
  // zoomed away), its white frame on screen.
  const fw::PicturePtr before = Screenshot();
  ASSERT_TRUE(before);
  ASSERT_EQ(PixelAt(before, board.Left, board.Top + board.Height / 2), 0xFFFFFFu) << "no board with its frame";

  // New Game from the File menu with Shift held: the slow slide (60 ticks).
  // Shift is read as the slide begins and held until the board moves.
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", run.WindowId()}));
  fw::Rect frame = run.Frame();
  const int itemX = frame.Left + 66, itemY = frame.Top + 37;
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(frame.Left + 19), std::to_string(frame.Top + 12), "click", "1"}));
  const uint32_t underTheItem = PixelAt(before, itemX, itemY);
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return PixelAt(s, itemX, itemY) != underTheItem; }))
      << "the File menu did not open";
  ASSERT_TRUE(Xdotool({"keydown", "shift"}));
  run.Process()->ClearLines();
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(itemX), std::to_string(itemY), "click", "1"}));
  // Screenshots from the first moved frame until the game reports the
  // slide's end, each a look at one moment; the last one after that report
  // shows the end.
  std::vector<fw::PicturePtr> shots;
  const bool moved = WaitUntil([&] {
    shots.push_back(ScreenshotAtOnce());
    return MeanDifference(shots.back(), board, before, board) > 0;
  });
  ASSERT_TRUE(Xdotool({"keyup", "shift"}));
  ASSERT_TRUE(moved) << "New Game brought no new board";
  fw::PicturePtr after;
  ASSERT_TRUE(WaitUntil([&] {
    const bool ended = EndReported(run, "slide-in", 10ms);
    shots.push_back(ScreenshotAtOnce());
    after = shots.back();
    return ended;
  })) << "the slide did not end";

  double change = MeanDifference(before, board, after, board);
  ASSERT_GT(change, 8) << "the new board looks like the old one";
  int between = 0;
  for (const auto& s : shots) {
    double fromOld = MeanDifference(s, board, before, board);
    double toNew = MeanDifference(s, board, after, board);
    if (fromOld > change / 4 && toNew > change / 4) ++between;
  }
  // The looks are read from the X server within milliseconds, many within
  // the second the slide lasts (two or three where
  // TESSORA_E2E_SHOT_DELAY_MS=400 puts 0.4 s before each): one caught
  // between the old and the new board shows the frames reach the screen as
  // they are drawn.
  EXPECT_GE(between, 1) << "frames in between on screen: " << between << " of " << shots.size();
  RecordProperty("frames_between", between);
  RecordProperty("screenshots", int(shots.size()));

  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  const scenario::HeadlessLook headless = HeadlessBoard(run);
  ASSERT_NE(headless.picture, nullptr);
  ASSERT_EQ(headless.board, l.board) << "the headless board canvas lies elsewhere than the window's";
  // The slide's last frame and the board drawn after it: the whole new
  // board where the headless drawing has it, drawn alike, exactly.
  const scenario::Apart apart = PixelsApart(after, board, headless.picture, headless.board, 0);
  EXPECT_EQ(apart.pixels, 0) << "the screen's board differs from the headless drawing of the stored puzzle: "
                             << apart << "; "
                             << KeepPictures({{"slide-in-end", after}, {"slide-in-headless", headless.picture}});
}

// The frames the game logged (TESSORA_FRAME_LOG=1) from the lines taken so
// far up to its report that `what` has ended (its last look on screen);
// -1 when no such report came.
int FramesUntilEnd(Child& game, const std::string& what) {
  int frames = 0;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto line = game.WaitForLine("", 1s);
    if (!line) continue;
    if (*line == "end " + what) return frames;
    frames += line->rfind("frame ", 0) == 0;
  }
  return -1;
}

TEST(GameBoardE2e, AnimationLoopsPresentAboutOneFramePerRefresh) {
  GameRun run;
  ASSERT_TRUE(run.Launch(kEndReports));
  Child& game = *run.Process();
  const fw::Rect content = run.Content(kContentHeight);
  // The first start shows the instructions; the frames of the start are
  // over once they show with their close mark (drawn only when no zoom runs).
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InstructionsCloseMarkShown(s, content); }));
  struct Case {
    const char* what;
    const char* key;
    int ticks;
    // The end the game reports.
    const char* end;
  } cases[] = {
      // Closing the instructions: a loop that lets no events in.
      {"instructions zoom", "Escape", 20, "instructions-zoom"},
      // A new puzzle: a loop that lets events run between its frames.
      // (The new board is drawn before the slide begins.)
      {"slide-in", "n", 15, "slide-in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.ClearLines();
    ASSERT_TRUE(run.Keys({c.key}));
    // Counted up to the reported end, its last look on screen, so that no
    // pause of a busy machine within the animation ends the count early.
    const int frames = FramesUntilEnd(game, c.end);
    ASSERT_GE(frames, 0) << "the animation did not end";
    // A 60 Hz display shows one frame a tick; the frames before and after the
    // loop and a busy machine's late wake-ups leave room for up to two. As
    // fast as it can, the loop would present hundreds.
    EXPECT_LE(frames, 2 * c.ticks + 4);
    EXPECT_GE(frames, 3) << "the animation reached the screen";
    RecordProperty(std::string("frames_") + c.key, frames);
  }
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
}

TEST(GameBoardE2e, DeactivationWhileTheClockRunsPausesAndStopsTheClock) {
  GameRun run;
  ASSERT_TRUE(run.Launch(kEndReports));
  Layout l = DesignLayout();
  fw::Rect content = run.Content(kContentHeight);
  fw::Rect board = OnScreen(content, l.board);
  fw::Rect info = OnScreen(content, l.info);
  fw::Rect pause = OnScreen(content, l.pauseButton);
  ASSERT_TRUE(CloseInstructionsAtStart(run, content));
  ASSERT_EQ(PixelAt(Screenshot(), board.Left, board.Top + 20), 0xFFFFFFu) << "no board with its frame";

  // The pause button starts the clock of a fresh puzzle: the info line then
  // counts (its figures change every second and a half).
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", run.WindowId()}));
  run.Process()->ClearLines();
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(pause.Left + 15), std::to_string(pause.Top + 15), "click", "1"}));
  fw::PicturePtr running;
  const fw::PicturePtr first = Screenshot();
  ASSERT_TRUE(WaitUntil([&] {
    running = Screenshot();
    return MeanDifference(first, info, running, info) > 0;
  })) << "the clock did not start";
  // The board of the running clock, its fade over.
  ASSERT_TRUE(EndReported(run, "fade")) << "the clock started without a fade";
  running = Screenshot();
  ASSERT_TRUE(running);
  fw::Rect band{board.Left, board.Top + board.Height / 3, board.Width, board.Height / 3};
  int whiteRunning = WhitePixels(running, band);

  // Another window takes the activation (the window manager gives it to the
  // new window at once, or at the activation below).
  run.Process()->ClearLines();
  Child other;
  ASSERT_TRUE(other.Start({"xmessage", "-geometry", "+700+600", "elsewhere"}));
  RunResult found = e2e::Run({"xdotool", "search", "--sync", "--onlyvisible", "--classname", "xmessage"});
  ASSERT_EQ(found.status, 0);
  std::string otherId = found.out.substr(0, found.out.find('\n'));
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", otherId}));
  // "Paused" on the veiled board once its fade has ended, and the clock
  // stands still over the next three seconds.
  ASSERT_TRUE(EndReported(run, "fade")) << "the pause came without a fade";
  fw::PicturePtr paused1 = Screenshot();
  ASSERT_TRUE(paused1);
  std::this_thread::sleep_for(3000ms);
  fw::PicturePtr paused2 = Screenshot();

  EXPECT_GT(WhitePixels(paused1, band), whiteRunning + 200);
  EXPECT_LT(MeanDifference(paused1, board, paused2, board), 0.5);
  EXPECT_EQ(MeanDifference(paused1, info, paused2, info), 0.0) << "the info line moved while the window was inactive";
  EXPECT_GT(MeanDifference(running, board, paused1, board), 10);

  other.Signal(SIGTERM);
  other.WaitForExit();
  run.Signal(SIGTERM);
  ASSERT_EQ(run.WaitForExit(), 0);
  // The pause's fade ended on the paused board itself: the look a game
  // stored paused comes back with, drawn headless.
  const scenario::HeadlessLook pausedBoard = HeadlessBoard(run);
  ASSERT_NE(pausedBoard.picture, nullptr);
  ASSERT_EQ(pausedBoard.board, l.board) << "the headless board canvas lies elsewhere than the window's";
  const scenario::Apart apart = PixelsApart(paused1, board, pausedBoard.picture, pausedBoard.board);
  EXPECT_EQ(apart.pixels, 0) << "the board at the pause's end is not the paused board: " << apart << "; "
                             << KeepPictures({{"pause-end", paused1}, {"paused-headless", pausedBoard.picture}});
}

// A hint's hand stopped by a press on the board (the start of a drag or a
// click) never ends its two seconds: the game says so at once with its cut
// end line, so a wait for the hint's end fails then with that reason.
TEST(GameBoardE2e, AHintStoppedByAMoveReportsItsEndAsCut) {
  GameRun run;
  ASSERT_TRUE(run.Launch(kEndReports));
  const fw::Rect content = run.Content(kContentHeight);
  const fw::Rect board = OnScreen(content, DesignLayout().board);
  ASSERT_TRUE(CloseInstructionsAtStart(run, content));
  const fw::PicturePtr before = Screenshot();
  ASSERT_TRUE(before);
  run.Process()->ClearLines();
  ASSERT_TRUE(run.Keys({"h"}));
  // The key starts the clock with a fade (which takes no presses), then the
  // hint begins: its arrow shows on the board.
  ASSERT_TRUE(EndReported(run, "fade")) << "the clock started without a fade";
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return ChangedPixels(s, before, board) > 0; }))
      << "no hint";
  // (In a corner of the board, away from the arrow and the hand.)
  scenario::Click(board.Left + 20, board.Top + 20);
  const auto line = run.Process()->WaitForLine("end hint", 5s);
  ASSERT_TRUE(line) << "the hint's end was not reported";
  EXPECT_EQ(*line, "end hint cut");
  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
}

}  // namespace
