// The real game window: what the first frame shows at scale 1 and 2, a
// resize through the window manager, closing through the window manager
// and by a signal, and the bounds coming back at the next start.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "GameE2e.h"
#include "GameLooks.h"

namespace {

using namespace e2e;

int Grey(uint32_t c) { return static_cast<int>(c & 0xFF); }

TEST(GameWindowE2e, FirstFrameShowsBackdropBeamAndButtonsAtScaleOneAndTwo) {
  // The menu bar above the game area at scale 1, in pixels.
  int menuBar = 0;
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    GameRun run;
    std::vector<std::string> env;
    if (scale == 2) env.push_back("GDK_SCALE=2");
    ASSERT_TRUE(run.Launch(env));
    fw::Rect content = run.Content(471, scale);
    fw::PicturePtr shot;
    if (scale == 1) {
      menuBar = run.Frame().Height - 471;
      // The instructions overlay covers the window at a first start: a key
      // closes it, and the game beneath is probed once the zoom has ended.
      ASSERT_TRUE(CloseInstructionsAtStart(run, content));
      shot = ShotWhen([&](const fw::PicturePtr& s) { return InfoButtonShown(s, content); });
      ASSERT_TRUE(shot);
      // Backdrop: black at the top left, lighter towards the bottom.
      EXPECT_EQ(PixelAt(shot, content.Left + 5, content.Top + 100), 0x000000u);
      EXPECT_GE(Grey(PixelAt(shot, content.Left + 5, content.Top + 468)), 0x28);
      // The beam between piece and board is lighter than the backdrop beside it.
      EXPECT_GE(Grey(PixelAt(shot, content.Left + 160, content.Top + 100)), 0x20);
      // The buttons at the top right show their pills.
      for (int x : {565, 466, 424, 382}) EXPECT_GT(Grey(PixelAt(shot, content.Left + x, content.Top + 22)), 0x20) << x;
    }
    ASSERT_TRUE(run.CloseThroughWindowManager());
    ASSERT_EQ(run.WaitForExit(), 0);
    StoredSettings s = run.ReadSettings();
    ASSERT_TRUE(s.gameBounds.has_value());
    if (scale == 2) {
      // At scale 2 the window is kept on the 512 x 384 point screen, so the
      // game area is not of its design size. A second start, whose
      // instructions close by themselves after a second, is probed: the
      // game area is the window less the menu bar (twice its height at
      // scale 1), which the size the run stores at its quit confirms.
      GameRun again;
      ASSERT_TRUE(again.Launch({"GDK_SCALE=2", "XDG_CONFIG_HOME=" + run.ConfigFolder().string()}));
      auto area = [&] {
        const fw::Rect f = again.Frame();
        return fw::Rect{f.Left, f.Top + 2 * menuBar, f.Width, f.Height - 2 * menuBar};
      };
      // The instructions read as the game's own frame does at both probes
      // below (their close mark is light where the pill is, their backdrop
      // black): the frame is probed once the info button shows at its place,
      // which the instructions cover while they show and while they zoom.
      shot = ShotWhen([&](const fw::PicturePtr& s) {
        content = area();
        return InfoButtonShown(s, content, 2);
      });
      ASSERT_TRUE(shot) << "no info button at its place at scale 2";
      KeepScreenshot(shot, "first-frame-at-scale-2.png");
      EXPECT_GT(Grey(PixelAt(shot, content.Right() - 22 * 2, content.Top + 22 * 2)), 0x20)
          << "no button pill at the top right at scale 2";
      EXPECT_EQ(PixelAt(shot, content.Left + 5 * 2, content.Top + 60 * 2), 0x000000u);
      ASSERT_TRUE(again.CloseThroughWindowManager());
      ASSERT_EQ(again.WaitForExit(), 0);
      const StoredSettings stored = again.ReadSettings();
      ASSERT_TRUE(stored.gameBounds.has_value());
      EXPECT_EQ(content.Width, stored.gameBounds->Width * 2) << "the probed area was not the game's";
      EXPECT_EQ(content.Height, stored.gameBounds->Height * 2) << "the probed area was not the game's";
    }
  }
}

TEST(GameWindowE2e, ResizedWindowKeepsItsLayoutAndItsBoundsComeBack) {
  GameRun run;
  ASSERT_TRUE(run.Launch());
  fw::Rect frame0 = run.Frame();
  int menuBar = frame0.Height - 471;
  ASSERT_GT(menuBar, 0);
  ASSERT_TRUE(CloseInstructionsAtStart(run, run.Content(471)));
  ASSERT_TRUE(Xdotool({"windowsize", "--sync", run.WindowId(), "800", "640"}));
  fw::Rect frame1;
  ASSERT_TRUE(WaitUntil([&] {
    frame1 = run.Frame();
    return frame1.Width == 800;
  }));
  int contentHeight = frame1.Height - menuBar;
  fw::Rect content{frame1.Left, frame1.Top + menuBar, 800, contentHeight};
  fw::PicturePtr shot;
  // The level-list button keeps 7 points to the new right edge, and the
  // backdrop reaches the new bottom.
  ASSERT_TRUE(WaitUntil([&] {
    shot = Screenshot();
    // The toolkit's light background fills the new part until the game has
    // drawn it: the dark backdrop at the new bottom tells the game's frame.
    const int bottom = Grey(PixelAt(shot, content.Left + 5, content.Top + contentHeight - 2));
    return Grey(PixelAt(shot, content.Left + 800 - 22, content.Top + 22)) > 0x20 && bottom < 0xC0 &&
           InfoButtonShown(shot, content);
  })) << "the level-list button did not follow the right edge";
  EXPECT_GE(Grey(PixelAt(shot, content.Left + 5, content.Top + contentHeight - 2)), 0x28);
  EXPECT_EQ(PixelAt(shot, content.Left + 5, content.Top + contentHeight / 3), 0x000000u);

  ASSERT_TRUE(run.CloseThroughWindowManager());
  ASSERT_EQ(run.WaitForExit(), 0);
  StoredSettings s = run.ReadSettings();
  ASSERT_TRUE(s.gameBounds.has_value());
  EXPECT_EQ(s.gameBounds->Width, 800);
  EXPECT_EQ(s.gameBounds->Height, contentHeight);
  EXPECT_EQ(s.renderResolution, 400);
  EXPECT_EQ(s.runCount, 1);

  // The next start comes back at the stored size; a signal closes it the
  // same way as the window manager.
  ASSERT_TRUE(run.Launch());
  ASSERT_TRUE(WaitUntil([&] { return run.Frame().Width == 800; }));
  EXPECT_EQ(run.Frame().Height, frame1.Height);
  run.Signal(SIGTERM);
  ASSERT_EQ(run.WaitForExit(), 0);
  StoredSettings s2 = run.ReadSettings();
  ASSERT_TRUE(s2.gameBounds.has_value());
  EXPECT_EQ(s2.gameBounds->Width, 800);
  EXPECT_EQ(s2.gameBounds->Height, contentHeight);
  EXPECT_EQ(s2.runCount, 2);
}

// A game started with its standard output closed and the frame log on
// runs and quits as any other: the log's lines go nowhere, never into a
// file or the X connection that took the free descriptor number 1. The
// instructions' zoom presents frames (each one a log line); Ctrl+Q then
// quits within the usual deadline.
TEST(GameWindowE2e, AGameStartedWithItsStandardOutputClosedDrawsAndQuits) {
  GameRun run;
  // The game is the wrapper's last argument, its $0.
  ASSERT_TRUE(run.Start({"TESSORA_FRAME_LOG=1"}, {"sh", "-c", "exec \"$0\" >&-"}));
  ASSERT_TRUE(run.WaitForWindow()) << "no window";
  ASSERT_TRUE(CloseInstructionsAtStart(run, run.Content(471))) << "the instructions did not zoom away";
  ASSERT_TRUE(run.Keys({"ctrl+q"}));
  EXPECT_EQ(run.WaitForExit(), 0) << "the game did not quit";
  EXPECT_TRUE(run.ReadSettings().found) << "the quit saved nothing";
}

}  // namespace
