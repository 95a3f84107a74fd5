// The instructions overlay: the launch and its self-closing, the zoom
// between the info button and the window pass by pass, the inputs that act
// while it is shown, and the picture it shows.
#include <gtest/gtest.h>

#include <vector>

#include "support/GameWindowFixture.h"
#include "browser/OverlayGeometry.h"
#include "framework/Clock.h"

namespace {

namespace hl = fw::headless;

fw::Rect WindowRect(const winGame& w) { return fw::Rect{0, 0, w.Width(), w.Height()}; }
fw::Rect Centre(const fw::Control* c) { return fw::Rect{c->Left() + c->Width() / 2, c->Top() + c->Height() / 2, 0, 0}; }

// Every paint of the overlay during a zoom: the tick and the rectangle.
struct ZoomRecorder {
  struct Pass {
    int32_t tick;
    fw::Rect rect;
    bool animating;
  };
  explicit ZoomRecorder(winGame& w) : w(w), original(w.cInstructions->Paint) {
    w.cInstructions->Paint = [this](fw::Graphics& g, const std::vector<fw::Rect>& a) {
      passes.push_back({fw::Ticks(), this->w.cInstructions->Bounds(), this->w.bAnimating});
      if (onPaint) onPaint(passes.size());
      original(g, a);
    };
  }
  ~ZoomRecorder() { w.cInstructions->Paint = original; }
  // The passes painted while the zoom ran.
  std::vector<Pass> ZoomPasses() const {
    std::vector<Pass> out;
    for (const Pass& p : passes)
      if (p.animating) out.push_back(p);
    return out;
  }
  winGame& w;
  std::function<void(fw::Graphics&, const std::vector<fw::Rect>&)> original;
  std::vector<Pass> passes;
  std::function<void(size_t)> onPaint;
};

class InstructionsTest : public GameWindowTest {
 protected:
  // The window after launch with the overlay closed by its start-up timer.
  winGame& StartClosed() {
    winGame& w = Start();
    hb.Advance(10000);
    EXPECT_FALSE(w.cInstructions->Visible());
    return w;
  }
  // Checks one zoom pass by pass against the straight line between the
  // button's rectangle and the window's.
  void ExpectZoom(winGame& w, const ZoomRecorder& rec, bool opening, int32_t duration) {
    std::vector<ZoomRecorder::Pass> passes = rec.ZoomPasses();
    ASSERT_GE(passes.size(), static_cast<size_t>(duration));
    EXPECT_LE(passes.size(), static_cast<size_t>(duration + 1));
    const fw::Rect button = w.btnInfo->Bounds();
    const int32_t endTick = passes.front().tick + duration;
    for (const auto& p : passes) {
      SCOPED_TRACE(p.tick - passes.front().tick);
      const ZoomStep step = InstructionsZoomStep(opening, endTick, p.tick, duration);
      EXPECT_EQ(p.rect, InstructionsZoomRect(step.progress, w.Width(), w.Height(), button));
    }
    EXPECT_EQ(passes.front().rect, opening ? button : WindowRect(w));
    EXPECT_EQ(passes.back().rect, opening ? WindowRect(w) : button);
    // Each pass a step further, never back.
    for (size_t i = 1; i < passes.size(); ++i) {
      if (opening) {
        EXPECT_GE(passes[i].rect.Width, passes[i - 1].rect.Width);
      } else {
        EXPECT_LE(passes[i].rect.Width, passes[i - 1].rect.Width);
      }
    }
  }
};

TEST(InstructionsGeometry, ZoomRunsInAStraightLineAndEndsExactly) {
  const fw::Rect button{409, 7, 30, 30};
  EXPECT_EQ(InstructionsZoomRect(0, 587, 471, button), button);
  EXPECT_EQ(InstructionsZoomRect(1, 587, 471, button), (fw::Rect{0, 0, 587, 471}));
  EXPECT_EQ(InstructionsZoomRect(0.5, 587, 471, button), (fw::Rect{204, 3, 308, 250}));

  struct Case {
    bool opening;
    int32_t now;
    double progress;
    bool last;
  } cases[] = {
      {true, 100, 0, false},  {true, 110, 0.5, false},  {true, 120, 1, true},  {true, 125, 1, true},
      {false, 100, 1, false}, {false, 115, 0.25, false}, {false, 120, 0, true}, {false, 121, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opening << " " << c.now);
    const ZoomStep s = InstructionsZoomStep(c.opening, 120, c.now, 20);
    EXPECT_DOUBLE_EQ(s.progress, c.progress);
    EXPECT_EQ(s.last, c.last);
  }
}

TEST(InstructionsGeometry, PictureFitsHeightOrWidthAndRestsOnTheBottom) {
  // A wide window: the height decides, centred.
  InstructionsFit f = FitInstructions(1000, 481, 520, 481);
  EXPECT_EQ(f.height, 481);
  EXPECT_EQ(f.width, 520);
  EXPECT_EQ(f.left, 240);
  EXPECT_EQ(f.top, 0);
  // A narrow window: the width less 10 points decides, black above.
  f = FitInstructions(392, 481, 520, 481);
  EXPECT_EQ(f.width, 382);
  EXPECT_EQ(f.left, 5);
  EXPECT_EQ(f.top, 481 - f.height);
  EXPECT_GT(f.top, 1);
  // Smaller than the margin: nothing to draw, no failure.
  f = FitInstructions(8, 8, 520, 481);
  EXPECT_EQ(f.width, 0);
  EXPECT_EQ(f.height, 0);
}

TEST(InstructionsGeometry, VersionTextShowsTheBugNumberOnlyAboveZero) {
  EXPECT_EQ(InstructionsVersionText(2, 1, 0), " 2.1");
  EXPECT_EQ(InstructionsVersionText(2, 1, 1), " 2.1.1");
  EXPECT_EQ(InstructionsVersionText(2, 1, 3), " 2.1.3");
  EXPECT_EQ(InstructionsVersionText(1, 10, 12), " 1.10.12");
}

// At launch the overlay covers the window; a first start leaves it up for
// ten seconds, a later start for one, and it closes with the normal zoom.
TEST_F(InstructionsTest, LaunchShowsTheOverlayAndClosesItAfterTenSecondsThenOne) {
  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE(launch);
    const int64_t shown = launch == 0 ? 10000 : 1000;
    winGame& w = Start(false);
    EXPECT_TRUE(w.cInstructions->Visible());
    EXPECT_EQ(w.cInstructions->Bounds(), WindowRect(w));
    hb.Advance(10);  // the start-up step arms the timer
    ASSERT_EQ(w.tmrStartupHideInstructions->Mode(), fw::Timer::kModeSingle);
    EXPECT_EQ(w.tmrStartupHideInstructions->Period(), shown);
    EXPECT_TRUE(w.cGameBoard->Visible()) << "the board lies beneath the launch overlay";
    hb.Advance(shown - 20);
    EXPECT_TRUE(w.cInstructions->Visible());
    EXPECT_NE(WinGameAccess::pInstructions(w), nullptr) << "built at the first paint";
    {
      ZoomRecorder rec(w);
      hb.Advance(20);
      EXPECT_FALSE(w.cInstructions->Visible());
      EXPECT_EQ(WinGameAccess::pInstructions(w), nullptr) << "released when the overlay closes";
      EXPECT_FALSE(w.bAnimating);
      ExpectZoom(w, rec, false, 20);
    }
    Restart();
  }
}

// The zoom, both ways and slowed down with Shift, from the info button, a
// click on the overlay and the About menu item; every pass is shown at once.
TEST_F(InstructionsTest, ZoomGoesPassByPassBetweenButtonAndWindow) {
  winGame& w = StartClosed();
  struct Case {
    const char* how;
    bool shift;
    int32_t duration;
  } cases[] = {{"button", false, 20}, {"button", true, 120}, {"menu", false, 20}, {"key", true, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.how << " shift " << c.shift);
    hb.SetModifiers(fw::Modifiers{.Shift = c.shift});
    {
      ZoomRecorder rec(w);
      const int frames = hb.FrameCount(w);
      if (std::string(c.how) == "menu") {
        hl::ChooseMenuItem("FileAbout");
      } else if (std::string(c.how) == "key") {
        hl::SendKey(w, "I", fw::Modifiers{.Shift = true});
        hb.Advance(100);  // "i" pushes the info button, which acts 100 ms later
      } else {
        const fw::Rect b = Centre(w.btnInfo);
        hl::SendClick(w, b.Left, b.Top);
      }
      EXPECT_TRUE(w.cInstructions->Visible());
      ExpectZoom(w, rec, true, c.duration);
      EXPECT_GE(hb.FrameCount(w) - frames, c.duration) << "each pass reaches the screen during the loop";
    }
    EXPECT_EQ(w.cInstructions->Bounds(), WindowRect(w));
    hb.Advance(100);
    {
      ZoomRecorder rec(w);
      if (std::string(c.how) == "menu") {
        hl::ChooseMenuItem("FileAbout");
      } else if (std::string(c.how) == "key") {
        hl::SendKey(w, "x", fw::Modifiers{.Shift = true});  // any key closes it
      } else {
        hl::SendClick(w, 200, 300);  // anywhere on the overlay
      }
      EXPECT_FALSE(w.cInstructions->Visible());
      ExpectZoom(w, rec, false, c.duration);
    }
    hb.Advance(100);
  }
}

// The frames of a zoom: the overlay inside its rectangle of that pass (its
// grey frame line on each of its four edges), the game unchanged around it.
TEST_F(InstructionsTest, EachZoomFrameShowsTheOverlayOverTheGame) {
  winGame& w = StartClosed();
  hb.Advance(500);
  hb.RunPending();
  fw::PicturePtr before = hb.LastFrame(w);
  ASSERT_NE(before, nullptr);
  for (bool opening : {true, false}) {
    SCOPED_TRACE(opening);
    ZoomRecorder rec(w);
    hb.KeepFrames = true;
    const size_t firstFrame = hb.AllFrames(w).size();
    w.ToggleInstructions(false);
    hb.KeepFrames = false;
    const std::vector<fw::PicturePtr> frames = hb.AllFrames(w);
    const std::vector<ZoomRecorder::Pass> passes = rec.ZoomPasses();
    ASSERT_GE(frames.size() - firstFrame, passes.size());
    // A pass half-way: its frame is the one presented right after it.
    const size_t k = passes.size() / 2;
    const fw::Rect r = passes[k].rect;
    fw::PicturePtr f = frames[firstFrame + k];
    ASSERT_GT(r.Left, 20);
    ASSERT_GT(r.Top, 0);
    for (auto [x, y] : {std::pair{r.Left, r.Top + r.Height / 2}, std::pair{r.Right() - 1, r.Top + r.Height / 2},
                        std::pair{r.Left + r.Width / 2, r.Top}, std::pair{r.Left + r.Width / 2, r.Bottom() - 1}}) {
      EXPECT_EQ(f->Surface().Pixel(x, y) & 0xFFFFFF, 0x3F3F3Fu) << "the frame line at " << x << "," << y;
    }
    for (auto [x, y] : {std::pair{r.Left - 10, r.Top + r.Height / 2}, std::pair{10, w.Height() - 10}}) {
      EXPECT_EQ(f->Surface().Pixel(x, y), before->Surface().Pixel(x, y)) << x << "," << y;
    }
    hb.Advance(100);
  }
}

// Fully open: board and piece hidden; closing shows them again.
TEST_F(InstructionsTest, FullyOpenHidesBoardAndPiece) {
  winGame& w = StartClosed();
  w.ToggleInstructions(false);
  EXPECT_TRUE(w.cInstructions->Visible());
  EXPECT_FALSE(w.cGameBoard->Visible());
  EXPECT_FALSE(w.cCurrentPiece->Visible());
  w.ToggleInstructions(false);
  EXPECT_FALSE(w.cInstructions->Visible());
  EXPECT_TRUE(w.cGameBoard->Visible());
  EXPECT_TRUE(w.cCurrentPiece->Visible());
}

// Opening stops a running game clock; closing leaves it stopped (the next
// move or the pause button starts it again).
TEST_F(InstructionsTest, OpeningPausesTheClockAndClosingLeavesItPaused) {
  winGame& w = StartClosed();
  w.NeedClockStart();
  hb.Advance(3000);
  ASSERT_NE(w.tmrGameClock->Mode(), fw::Timer::kModeOff);
  w.ToggleInstructions(false);
  EXPECT_EQ(w.tmrGameClock->Mode(), fw::Timer::kModeOff);
  EXPECT_TRUE(w.isGamePaused());
  const int32_t played = w.pBoardPuzzle->GameTime;
  EXPECT_GE(played, 3 * 60 - 1) << "the running block is kept";
  hb.Advance(5000);
  w.ToggleInstructions(false);
  hb.Advance(5000);
  EXPECT_EQ(w.tmrGameClock->Mode(), fw::Timer::kModeOff);
  EXPECT_EQ(w.pBoardPuzzle->GameTime, played) << "no time counts while the overlay is open or after it closed";
}

// While the overlay is shown a press anywhere closes it and reaches nothing
// beneath; while another transition holds bAnimating nothing toggles it,
// and the start-up timer's request is dropped, not repeated.
TEST_F(InstructionsTest, InputsWhileShownAndWhileAnotherTransitionRuns) {
  winGame& w = Start();
  // The sound button lies beneath the launch overlay: the press closes the
  // overlay and does not open the sound panel.
  const fw::Rect s = Centre(w.btnSound);
  hl::SendClick(w, s.Left, s.Top);
  EXPECT_FALSE(w.cInstructions->Visible());
  EXPECT_FALSE(w.cSound->Visible());
  EXPECT_EQ(w.tmrSound->Mode(), fw::Timer::kModeOff);

  // Another transition runs: button, overlay click, menu and timer do nothing.
  w.ToggleInstructions(false);
  ASSERT_TRUE(w.cInstructions->Visible());
  w.bAnimating = true;
  hl::SendClick(w, 200, 300);
  EXPECT_TRUE(w.cInstructions->Visible());
  hl::ChooseMenuItem("FileAbout");
  EXPECT_TRUE(w.cInstructions->Visible());
  w.tmrStartupHideInstructions->SetPeriod(1000);
  w.tmrStartupHideInstructions->SetMode(fw::Timer::kModeSingle);
  hb.Advance(1000);
  EXPECT_TRUE(w.cInstructions->Visible());
  w.bAnimating = false;
  hb.Advance(5000);
  EXPECT_TRUE(w.cInstructions->Visible()) << "the timer's request is not repeated";
  EXPECT_EQ(w.tmrStartupHideInstructions->Mode(), fw::Timer::kModeOff);

  // Closed overlay: the info button is ignored while an animation runs.
  w.ToggleInstructions(false);
  ASSERT_FALSE(w.cInstructions->Visible());
  w.bAnimating = true;
  const fw::Rect b = Centre(w.btnInfo);
  hl::SendClick(w, b.Left, b.Top);
  EXPECT_FALSE(w.cInstructions->Visible());
  w.bAnimating = false;
  // The start-up timer finds the overlay closed and does nothing.
  w.tmrStartupHideInstructions->SetMode(fw::Timer::kModeSingle);
  hb.Advance(1000);
  EXPECT_FALSE(w.cInstructions->Visible());
}

// The zoom hands no control to the event loop: timers that come due during
// it run after it, when bAnimating is False again.
TEST_F(InstructionsTest, TimersDueDuringTheZoomRunAfterIt) {
  winGame& w = StartClosed();
  bool ranDuringZoom = false, ran = false;
  fw::Timer probe;
  probe.Action = [&] {
    ran = true;
    ranDuringZoom = w.bAnimating;
  };
  probe.SetPeriod(50);
  probe.SetMode(fw::Timer::kModeSingle);
  w.ToggleInstructions(true);  // 120 ticks: two seconds of test clock
  EXPECT_FALSE(ran);
  hb.RunPending();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(ranDuringZoom);
}

// A window closed under the zoom (nothing in the loop does it, but a
// backend might) ends the loop at once: no drawing on a closed window, the
// game and settings stored by the close.
TEST_F(InstructionsTest, WindowClosedDuringTheZoomEndsTheLoop) {
  winGame& w = StartClosed();
  ZoomRecorder rec(w);
  rec.onPaint = [&](size_t n) {
    if (n == 5) hl::ClickCloseBox(w);
  };
  w.ToggleInstructions(true);
  EXPECT_TRUE(w.IsClosed());
  EXPECT_FALSE(w.bAnimating);
  EXPECT_LE(rec.passes.size(), 6u);
  EXPECT_TRUE(std::filesystem::exists(PreferencesFile()));
}

// A window that is not on screen has no passes to show: the overlay goes
// straight to its end (a loop waiting for frames would never end).
TEST_F(InstructionsTest, HiddenWindowTogglesWithoutPasses) {
  winGame& w = StartClosed();
  w.Hide();
  w.ToggleInstructions(true);
  EXPECT_TRUE(w.cInstructions->Visible());
  EXPECT_EQ(w.cInstructions->Bounds(), WindowRect(w));
  EXPECT_FALSE(w.cGameBoard->Visible());
  w.ToggleInstructions(true);
  EXPECT_FALSE(w.cInstructions->Visible());
  EXPECT_EQ(w.cInstructions->Bounds(), w.btnInfo->Bounds());
  EXPECT_FALSE(w.bAnimating);
}

// The picture: the title band (black, with light lettering) over the
// illustration, as tall as asked for; the paint fits it to the canvas with
// black above and the backdrop's edge columns beside it.
TEST_F(InstructionsTest, PictureIsTitleBandOverIllustration) {
  winGame& w = Start();
  w.BuildInstructionsImage(481);
  fw::PicturePtr p = WinGameAccess::pInstructions(w);
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p->Height(), 481, 1);
  EXPECT_GT(p->Width(), 400);
  EXPECT_LT(p->Width(), 600);
  // The band: black at its corner, light lettering in its middle row band.
  EXPECT_EQ(p->Surface().Pixel(1, 1) & 0xFFFFFF, 0x000000u);
  int light = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < p->Width(); ++x)
      if (fw::Green(p->Surface().Pixel(x, y)) > 0xC0) ++light;
  EXPECT_GT(light, 200) << "the lettering shows light on the band";

  // A window narrower than the picture's aspect: black above, picture at
  // the bottom.
  hl::UserResize(w, 392, 471);
  hb.Advance(500);
  w.cInstructions->Refresh();
  hb.RunPending();
  fw::PicturePtr frame = hb.LastFrame(w);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(w.cInstructions->Bounds(), WindowRect(w));
  const InstructionsFit fit = FitInstructions(392, 471, WinGameAccess::pInstructions(w)->Width(),
                                              WinGameAccess::pInstructions(w)->Height());
  ASSERT_GT(fit.top, 10);
  EXPECT_EQ(frame->Surface().Pixel(196, fit.top / 2) & 0xFFFFFF, 0x000000u);
  EXPECT_NE(frame->Surface().Pixel(196, 471 - 60) & 0xFFFFFF, 0x000000u) << "the illustration at the bottom";
}

}  // namespace
