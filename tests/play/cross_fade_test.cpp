// Cross-fades and the animation guard on the headless backend.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/GameWindowFixture.h"
#include "framework/Clock.h"
#include "play/SlideIn.h"
#include "play_test_support.h"

namespace {

// What an input handler could change: equal before and after a handler
// that ignored the player.
struct GameState {
  // The four strings hold the text forms of both puzzles and both mode names, so any change to a
  // piece, the board or a pending mode makes two states differ.
  std::string piece, board, gameMode, nextMode;
  int clock = 0, moveTimers = 0, hand = 0, solvedTest = 0;
  int32_t gameTime = 0, blockStart = 0, hints = 0, queue = 0;
  bool solved = false, levels = false, instructions = false, sound = false;
  size_t sounds = 0;
  // The defaulted comparison checks every field, so a single changed field is enough to list a
  // handler as having acted.
  bool operator==(const GameState&) const = default;
};

// It only reads the window and the backend, so taking it before and after a handler does not
// disturb what the handler sees.
GameState StateOf(winGame& w, fw::headless::HeadlessBackend& hb) {
  GameState s;
  s.piece = w.pPiecePuzzle->ToString();
  s.board = w.pBoardPuzzle->ToString();
  s.gameMode = Preferences::GameMode;
  s.nextMode = WinGameAccess::sNextGameMode(w);
  s.clock = w.tmrGameClock->Mode();
  // Packs three timer modes into decimal digits: modes 2, 1 and 0 give 210.
  s.moveTimers = w.tmrMouseMove->Mode() * 100 + w.tmrMouseWheel->Mode() * 10 + w.tmrKeyboardScroller->Mode();
  s.hand = w.tmrHandAnimation->Mode();
  s.solvedTest = w.tmrCheckForSolved->Mode();
  s.gameTime = w.pBoardPuzzle->GameTime;
  s.blockStart = w.pBoardPuzzle->GameTimeBlockStart;
  s.hints = w.pBoardPuzzle->HintCount;
  // Packs four values by decimal weight: deltas 1 and 2 with scroller steps 3 and 4 give 1234.
  s.queue = w.QueueDeltaX * 1000 + w.QueueDeltaY * 100 + w.iKeyboardScrollerX * 10 + w.iKeyboardScrollerY;
  s.solved = w.bIsPuzzleSolved;
  s.levels = w.cLevelsContainer->VisibleSetting();
  s.instructions = w.cInstructions->VisibleSetting();
  s.sound = w.cSound->VisibleSetting();
  // Only the count of played sounds is kept, so any sound a handler plays marks it as having
  // acted.
  s.sounds = hb.SoundsPlayed.size();
  return s;
}

// Every input handler of the window that the guard covers. Extend the
// list as handlers are built.
struct Handler {
  const char* name;
  std::function<void(winGame&)> run;
};
// Each entry calls the handler on the window directly rather than through the backend's event
// queue, so a guard can only hold if the handler checks it itself.
std::vector<Handler> InputHandlers() {
  return {
      {"new-puzzle button", [](winGame& w) { w.btnNew_Action(); }},
      {"pause button", [](winGame& w) { w.btnPause_Action(); }},
      {"hint button", [](winGame& w) { w.btnHint_Action(); }},
      {"level list button", [](winGame& w) { w.btnLevelList_Action(); }},
      {"info button", [](winGame& w) { w.btnInfo_Action(); }},
      {"level tile", [](winGame& w) { w.cGameTypeLevels_Action(); }},
      {"shuffle tile", [](winGame& w) { w.cGameTypeShuffle_Action(); }},
      {"sound button", [](winGame& w) { w.btnSound_MouseDown(5, 5); }},
      {"board press", [](winGame& w) { w.cGameBoard_MouseDown(20, 20); }},
      {"wheel", [](winGame& w) { w.Event_MouseWheel(300, 200, 0, 3); }},
      {"key n", [](winGame& w) { w.Event_KeyDown("n"); }},
      {"key space", [](winGame& w) { w.Event_KeyDown(" "); }},
      {"key p", [](winGame& w) { w.Event_KeyDown("p"); }},
      {"arrow key", [](winGame& w) { w.Event_KeyDown("\x1C"); }},
  };
}

class CrossFadeTest : public GameWindowTest {
 protected:
  // 50 ms of backend time pass after Start before the test touches the window.
  winGame& StartPlain() {
    winGame& w = Start();
    hb.Advance(50);
    return w;
  }
  // Runs every handler and reports those that changed the game.
  std::vector<std::string> HandlersThatActed(winGame& w) {
    // Handlers run in list order on one window, and each is compared only with the state just
    // before it, so a handler that acts changes the starting point of the later ones.
    std::vector<std::string> acted;
    for (const Handler& h : InputHandlers()) {
      GameState before = StateOf(w, hb);
      h.run(w);
      if (!(StateOf(w, hb) == before)) acted.push_back(h.name);
    }
    return acted;
  }
};

// One table: each kind of animation, and whether the guard is up and the
// handlers keep still while it runs.
TEST_F(CrossFadeTest, EveryInputHandlerIgnoresThePlayerWhileAnyAnimationRuns) {
  winGame& w = StartPlain();
  // With the clock running from now, a handler that pauses or touches game time would show in the
  // clock and time fields.
  w.tmrGameClock->SetMode(2);
  w.pBoardPuzzle->GameTimeBlockStart = fw::Ticks();
  struct Kind {
    const char* name;
    std::function<void()> on, off;
  };
  // Each kind raises one condition that DoingAnimation reads and then lowers it, so the kinds are
  // checked one at a time with only their own condition up.
  std::vector<Kind> flagKinds = {
      {"transition flag (zoom, grid scroll)", [&] { w.bAnimating = true; }, [&] { w.bAnimating = false; }},
      {"level list slide", [&] { w.tmrAnimLevels->SetMode(2); }, [&] { w.tmrAnimLevels->SetMode(0); }},
      {"solved animation", [&] { w.tmrSolvedAnimation->SetMode(2); }, [&] { w.tmrSolvedAnimation->SetMode(0); }},
  };
  for (const Kind& k : flagKinds) {
    SCOPED_TRACE(k.name);
    k.on();
    EXPECT_TRUE(WinGameAccess::DoingAnimation(w));
    EXPECT_EQ(HandlersThatActed(w), std::vector<std::string>{});
    k.off();
    EXPECT_FALSE(WinGameAccess::DoingAnimation(w));
  }

  // The two loops: the handlers run from a timer the loop's events fire.
  std::vector<std::string> acted;
  // guardUp is ANDed over every pass, so one pass without the guard fails the check for both
  // loops.
  bool guardUp = true;
  int runs = 0;
  StepTimer t;
  t.step = [&] {
    // Ticks outside an animation loop and any tick after the first pass return at once, so the
    // handlers run exactly once inside each loop.
    if (w.AnimationLoopsRunning() == 0 || runs > 0) return;
    ++runs;
    guardUp = guardUp && WinGameAccess::DoingAnimation(w);
    auto a = HandlersThatActed(w);
    acted.insert(acted.end(), a.begin(), a.end());
  };
  t.SetPeriod(40);
  t.SetMode(2);
  {
    SCOPED_TRACE("cross-fade");
    w.CrossFadeSetup();
    w.CrossFadeAnimate();
    // One run proves the timer really fired inside the fade's loop; without it, an empty `acted`
    // list would prove nothing.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(guardUp);
    EXPECT_EQ(acted, std::vector<std::string>{});
  }
  // Only the run count is reset; `guardUp` and `acted` carry over, so the slide-in's check also
  // covers the fade.
  runs = 0;
  {
    SCOPED_TRACE("slide-in");
    w.NewPuzzle(false, "");
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(guardUp);
    EXPECT_EQ(acted, std::vector<std::string>{});
  }
  // The step timer is stopped before the final check, so no handler pass remains once the loops
  // are over.
  t.SetMode(0);
  EXPECT_FALSE(WinGameAccess::DoingAnimation(w));
}

TEST_F(CrossFadeTest, FadeLastsFifteenTicksWithOrWithoutShiftAndShowsInBetweenFrames) {
  winGame& w = StartPlain();
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    hb.SetModifiers(fw::Modifiers{.Shift = shift});
    // From here on every frame is kept, and `first` marks where the fade's frames begin in the
    // list.
    hb.KeepFrames = true;
    size_t first = hb.AllFrames(w).size();
    w.CrossFadeSetup();
    EXPECT_TRUE(w.bAnimating);
    // Paused look in the snapshot, running look after: the veil fades out.
    w.pBoardPuzzle->GameTime = 600;
    w.tmrGameClock->SetMode(0);
    w.CrossFadeSetup();
    w.tmrGameClock->SetMode(2);
    w.pBoardPuzzle->GameTimeBlockStart = fw::Ticks();
    int32_t t0 = fw::Ticks();
    w.CrossFadeAnimate();
    int32_t ticks = fw::Ticks() - t0;
    // The fade takes 15 ticks, and up to 4 more are allowed for the loop's own passes.
    EXPECT_GE(ticks, 15);
    EXPECT_LE(ticks, 19);
    EXPECT_FALSE(w.bAnimating);
    // The modifier is cleared before the frames are read, so the next pass starts only with its
    // own shift setting.
    hb.SetModifiers({});
    auto frames = hb.AllFrames(w);
    hb.KeepFrames = false;
    // One sample point at 7/16 across and 5/16 down the board; four or more colours there across
    // the fade's frames show blended frames rather than a jump.
    int x = w.cGameBoard->Left() + 7 * w.cGameBoard->Width() / 16;
    int y = w.cGameBoard->Top() + 5 * w.cGameBoard->Height() / 16;
    std::set<uint32_t> seen;
    for (size_t i = first; i < frames.size(); ++i) seen.insert(frames[i]->Surface().Pixel(x, y));
    EXPECT_GE(seen.size(), 4u);
    // Clock and game time are reset so the shift pass starts from the same state as the plain one.
    w.tmrGameClock->SetMode(0);
    w.pBoardPuzzle->GameTime = 0;
    w.pBoardPuzzle->GameTimeBlockStart = 0;
  }
}

TEST_F(CrossFadeTest, SnapshotIsAtTheBoardsDeviceSize) {
  winGame& w = StartPlain();
  for (int rm : {1, 2}) {
    hb.SetRetinaMultiple(rm);
    // The advance lets the board take up the new multiple, which the assert confirms before the
    // setup.
    hb.Advance(50);
    ASSERT_EQ(WinGameAccess::gameBoard_RetinaMultiple(w), rm);
    w.CrossFadeSetup();
    auto snap = WinGameAccess::pCrossFadeTemp(w);
    ASSERT_NE(snap, nullptr);
    // At multiple 2, a board of 300 by 200 points needs a 600 by 400 snapshot.
    EXPECT_EQ(snap->Width(), w.cGameBoard->Width() * rm);
    EXPECT_EQ(snap->Height(), w.cGameBoard->Height() * rm);
    w.CrossFadeAnimate();
    // Running the fade leaves the same snapshot picture in place, so the pointer is unchanged.
    EXPECT_EQ(WinGameAccess::pCrossFadeTemp(w), snap);
  }
}

// A hue change handled inside a running fade does not start a fade of its
// own, nor takes a snapshot of its own: the running fade goes on blending
// from its first look, and the board ends in the state of the last change.
TEST_F(CrossFadeTest, FadeInsideAFadeDoesNotNestAndTheLastChangeShows) {
  winGame& w = StartPlain();
  CloseLaunchInstructions(w);
  int maxLoops = 0;
  int changes = 0;
  size_t framesAtChange = 0;
  StepTimer t;
  // Fires once inside the outer fade's loop and there runs a whole setup, hue turn and animate, as
  // a hue change handled mid-fade would.
  t.step = [&] {
    maxLoops = std::max(maxLoops, w.AnimationLoopsRunning());
    // maxLoops is sampled before and after the inner fade, so any second loop it started would
    // raise it above 1.
    if (w.AnimationLoopsRunning() == 0 || changes > 0) return;
    ++changes;
    framesAtChange = hb.AllFrames(w).size();
    w.CrossFadeSetup();
    w.pBoardPuzzle->RotateHue();
    w.CrossFadeAnimate();
    maxLoops = std::max(maxLoops, w.AnimationLoopsRunning());
  };
  t.SetPeriod(50);
  t.SetMode(2);
  hb.KeepFrames = true;
  // Two hue turns move HueShift by two steps mod 3: from 2 the value goes to (2 + 2) % 3 = 1.
  int32_t hue = w.pBoardPuzzle->HueShift();
  w.CrossFadeSetup();
  const fw::PicturePtr snapshot = WinGameAccess::pCrossFadeTemp(w);
  w.pBoardPuzzle->RotateHue();
  int32_t t0 = fw::Ticks();
  w.CrossFadeAnimate();
  t.SetMode(0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(maxLoops, 1);
  // At most 19 ticks overall shows that the inner fade did not add 15 ticks of its own.
  EXPECT_LE(fw::Ticks() - t0, 19);
  EXPECT_EQ(w.pBoardPuzzle->HueShift(), (hue + 2) % 3);
  EXPECT_EQ(WinGameAccess::pCrossFadeTemp(w), snapshot);
  auto frames = hb.AllFrames(w);
  hb.KeepFrames = false;
  // A hue turn leaves grey pixels as they are: the frames are told apart by
  // a grid of points over the whole board.
  std::set<std::vector<uint32_t>> seen;
  // Each frame from the inner change on is reduced to a 15 by 15 grid of samples, 225 points in
  // all.
  for (size_t i = framesAtChange; i < frames.size(); ++i) {
    std::vector<uint32_t> grid;
    for (int gy = 1; gy < 16; ++gy)
      for (int gx = 1; gx < 16; ++gx)
        grid.push_back(frames[i]->Surface().Pixel(w.cGameBoard->Left() + gx * w.cGameBoard->Width() / 16,
                                                  w.cGameBoard->Top() + gy * w.cGameBoard->Height() / 16));
    seen.insert(grid);
  }
  // Three or more distinct grids show that blending goes on after the inner change.
  EXPECT_GE(seen.size(), 3u);
  EXPECT_FALSE(WinGameAccess::DoingAnimation(w));
  // Pending work is drawn first, so the last frame shows the board as the final change left it.
  hb.RunPending();
  EXPECT_TRUE(FrameShowsBoard(hb.LastFrame(w), w));
}

TEST_F(CrossFadeTest, AnimationTailDuringAFadeKeepsTheGuardUp) {
  winGame& w = StartPlain();
  // The flag is raised and the done timer armed, then time is advanced, so that the tail ends
  // while the fade below runs and clears bAnimating in the middle of it.
  w.bAnimating = true;
  w.tmrAnimDone->SetMode(1);
  hb.Advance(90);
  bool dropped = false;
  bool cleared = false;
  StepTimer t;
  // Every 16 ms inside the loop, `cleared` records that the flag fell and `dropped` records
  // whether DoingAnimation ever read false.
  t.step = [&] {
    if (w.AnimationLoopsRunning() == 0) return;
    cleared = cleared || !w.bAnimating;
    dropped = dropped || !WinGameAccess::DoingAnimation(w);
  };
  t.SetPeriod(16);
  t.SetMode(2);
  int32_t t0 = fw::Ticks();
  w.CrossFadeSetup();
  w.CrossFadeAnimate();
  t.SetMode(0);
  // Together these show the fade's own loop keeps the guard up after the tail clears the flag.
  EXPECT_TRUE(cleared);
  EXPECT_FALSE(dropped);
  // The tail's clearing does not cut the fade short of its 15 ticks.
  EXPECT_GE(fw::Ticks() - t0, 15);
}

TEST(CrossFadeArithmetic, ProgressAndMask) {
  // Progress falls from 1 to 0 over 15 ticks: 5 ticks in it is 1 - 5/15 = 10/15, and from tick 15
  // on it stays 0, as at tick 40.
  EXPECT_DOUBLE_EQ(CrossFade::Progress(100, 100), 1.0);
  EXPECT_DOUBLE_EQ(CrossFade::Progress(100, 105), 10.0 / 15);
  EXPECT_DOUBLE_EQ(CrossFade::Progress(100, 115), 0.0);
  EXPECT_DOUBLE_EQ(CrossFade::Progress(100, 140), 0.0);
  // The grey is rounded down: 0.5 × 255 = 127.5 gives 127.
  EXPECT_EQ(CrossFade::MaskGrey(1.0), 255);
  EXPECT_EQ(CrossFade::MaskGrey(0.5), 127);
  EXPECT_EQ(CrossFade::MaskGrey(0.0), 0);
}

}  // namespace
