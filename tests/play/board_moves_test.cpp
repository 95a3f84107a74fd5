// Board moves on the headless backend: the press, the drag poll, the click,
// the wheel queue and the arrow-key queue, on the test clock with the
// pointer set by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/Clock.h"
#include "framework/headless/Input.h"
#include "play/PlayFixture.h"
#include "play/SlideMath.h"

namespace {

// ---- The slide formula ----

// The drag formula with its two products computed apart, subtracted and
// truncated once: floating-point rounding makes it differ from DragSlide.
int32_t DragSlideTwoProducts(int32_t pressSlide, int32_t pressPos, int32_t pos, int32_t side) {
  return fw::Int(pressSlide + (static_cast<double>(pos) / (side - 1)) * 100 -
                 (static_cast<double>(pressPos) / (side - 1)) * 100);
}

TEST(SlideMath, DragOfTheBoardSideMinusOneIsExactlyOneHundred) {
  struct Case {
    int32_t side, pressPos, pos, pressSlide, expected;
  } cases[] = {
      {400, 0, 399, 0, 100},     // left edge to right edge
      {400, 1, 400, 0, 100},     // the same distance one pixel further
      {400, 9, 408, 7, 107},
      {1000, 4, 1003, 0, 100},
      {500, 499, 0, -3, -103},   // right to left
      {400, 200, 200, 42, 42},   // back at the press point
      {400, 0, 1, 0, 0},         // a quarter unit stays put
      {400, 4, 0, 0, -1},        // truncated toward zero: -1.0025
      {400, 2, 0, 0, 0},         // -0.50 is still 0
      {400, 0, -399, 5, -95},    // beyond the left edge
      {400, 0, 1197, 5, 305},    // beyond the right edge, three sides
      {400, 0, 398, 0, 99},      // one pixel short of edge to edge: 99.75
      {400, 398, 0, 0, -99},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slide_math::DragSlide(c.pressSlide, c.pressPos, c.pos, c.side), c.expected)
        << "side " << c.side << " press " << c.pressPos << " pointer " << c.pos;
  }
  // Computed that way, some of these drags lose their last unit.
  EXPECT_EQ(DragSlideTwoProducts(0, 1, 400, 400), 99);
  EXPECT_EQ(DragSlideTwoProducts(0, 4, 1003, 1000), 99);
  // A board of one pixel never divides by zero.
  EXPECT_EQ(slide_math::DragSlide(12, 0, 50, 1), 12);
}

// The whole sum is truncated once: a fraction of a unit toward zero takes
// a positive slide down (and a negative one up) at once, while a fraction
// away from zero leaves it, whichever way the pointer went.
TEST(SlideMath, DragTruncatesThePressSlideAndTheOffsetTogether) {
  struct Case {
    int32_t pressSlide, pressPos, pos, expected;
  } cases[] = {
      {50, 100, 99, 49},    // 0.25 left
      {50, 100, 98, 49},
      {50, 100, 97, 49},    // 0.75 left
      {50, 100, 96, 48},    // 1.0025 left
      {50, 100, 101, 50},   // 0.25 right
      {50, 100, 104, 51},   // 1.0025 right
      {20, 100, 99, 19},    // upward on the other axis: the same arithmetic
      {-50, 100, 101, -49}, // negative slide, 0.25 right
      {-50, 100, 99, -50},  // negative slide, 0.25 left
      {-50, 100, 96, -51},
      {1, 100, 96, 0},      // -0.0025 is 0
      {0, 100, 99, 0},      // -0.25 is 0
      {0, 100, 101, 0},
      {37, 0, 399, 137},    // edge to edge stays exactly 100
      {37, 399, 0, -63},
      {-37, 399, 0, -137},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slide_math::DragSlide(c.pressSlide, c.pressPos, c.pos, 400), c.expected)
        << "press slide " << c.pressSlide << " from " << c.pressPos << " to " << c.pos;
  }
}

TEST(SlideMath, ClickIsAReleaseAtThePressPixelWithinFiftyNineTicks) {
  EXPECT_TRUE(slide_math::IsClickRelease(100, 159, 5, 6, 5, 6));
  EXPECT_FALSE(slide_math::IsClickRelease(100, 160, 5, 6, 5, 6));
  EXPECT_FALSE(slide_math::IsClickRelease(100, 101, 5, 6, 6, 6));
  EXPECT_FALSE(slide_math::IsClickRelease(100, 101, 5, 6, 5, 5));
}

// ---- The press and the drag poll ----

using BoardMovesTest = PlayTest;

TEST_F(BoardMovesTest, PressStartsAFastPollAndTheFirstPollMovesNothingWhileThePointerRests) {
  winGame& w = StartGame();
  PressBoard(w, 120, 80);
  EXPECT_EQ(w.tmrMouseMove->Mode(), 2);
  EXPECT_EQ(w.tmrMouseMove->Period(), 25);
  EXPECT_EQ(w.MouseDownX, 120);
  EXPECT_EQ(w.MouseDownY, 80);
  EXPECT_EQ(w.MouseDownSlideX, 10);
  EXPECT_EQ(w.MouseDownSlideY, 20);
  EXPECT_EQ(w.cGameBoard->MouseCursor(), fw::Cursors::HandClosed);

  // The first poll compares the screen pointer with the board-local press
  // point, so it takes the moving path, with the press slides.
  hb.Advance(25);
  EXPECT_EQ(w.tmrMouseMove->Period(), 100);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 10);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 20);
  EXPECT_EQ(w.pBoardPuzzle->DistanceTraveled, 0);
  EXPECT_EQ(Armings(w), 0);

  // Resting: the first still poll slows to 200 ms, every later one arms
  // the solved test.
  hb.Advance(100);
  EXPECT_EQ(w.tmrMouseMove->Period(), 200);
  EXPECT_EQ(Armings(w), 0);
  hb.Advance(200);
  EXPECT_EQ(Armings(w), 1);
  EXPECT_EQ(w.tmrCheckForSolved->Mode(), 1);
  hb.Advance(400);
  EXPECT_EQ(Armings(w), 3);
  EXPECT_EQ(w.tmrMouseMove->Period(), 200);
  // A move speeds the poll up again.
  PointAt(w, 150, 80);
  hb.Advance(200);
  EXPECT_EQ(w.tmrMouseMove->Period(), 100);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 10 + 7);  // 30 px of 399: 7.5
  EXPECT_EQ(Armings(w), 3);
}

TEST_F(BoardMovesTest, PointerPathsAgainstSlidesDistanceAndArmings) {
  struct Step {
    int bx, by;  // pointer at the next poll (board coordinates)
    int32_t h, v;
    double distance;  // total so far
  };
  struct Path {
    const char* name;
    int pressX, pressY;
    std::vector<Step> steps;
    int32_t hueAfterRelease = 0;  // back at the press pixel within 59 ticks: a click
  } paths[] = {
      {"edge to edge", 0, 0, {{399, 0, 110, 20, 100}, {399, 399, 110, 120, 200}}},
      {"one pixel in, one beyond", 1, 1, {{400, 400, 110, 120, std::sqrt(2.0) * 100}}},
      {"beyond the left and top edges", 200, 200,
       {{-199, -598, 10 - 100, 20 - 200, std::hypot(100, 200)}, {-997, 200, 10 - 300, 20, std::hypot(100, 200) + std::hypot(200, 200)}}},
      {"back to the press point", 100, 100,
       {{140, 100, 20, 20, 10}, {140, 180, 20, 40, 30}, {100, 100, 10, 20, 30 + std::hypot(10, 20)}},
       1},
      {"sub-unit shifts: right and down keep the slides, up takes one off", 100, 100,
       {{101, 102, 10, 20, 0}, {103, 99, 10, 19, 1}}},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.name);
    winGame& w = StartGame();
    ASSERT_EQ(w.cGameBoard->Width(), 400);
    ASSERT_EQ(w.cGameBoard->Height(), 400);
    PressBoard(w, p.pressX, p.pressY);
    hb.Advance(25);  // the first poll: pointer still at the press point
    for (const Step& s : p.steps) {
      PointAt(w, s.bx, s.by);
      hb.Advance(100);
      EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), s.h);
      EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), s.v);
      EXPECT_NEAR(w.pBoardPuzzle->DistanceTraveled, s.distance, 1e-9);
      EXPECT_EQ(w.tmrMouseMove->Period(), 100);
    }
    // Moving never arms the test; the release does, once.
    EXPECT_EQ(Armings(w), 0);
    Release();
    hb.Advance(100);
    EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
    EXPECT_EQ(w.cGameBoard->MouseCursor(), fw::Cursors::HandOpen);
    EXPECT_EQ(Armings(w), 1);
    EXPECT_EQ(w.pBoardPuzzle->HueShift(), p.hueAfterRelease);
    Restart();
  }
}

TEST_F(BoardMovesTest, ClickTurnsTheHueOnlyAtThePressPixelWithinFiftyNineTicks) {
  struct Case {
    const char* name;
    int releaseDx;      // pointer shift at the release
    int32_t ticksAtPoll;  // Ticks - MouseDownTick seen by the poll
    int32_t hue;
  } cases[] = {
      {"at once", 0, 1, 1},
      {"59 ticks", 0, 59, 1},
      {"60 ticks", 0, 60, 0},
      {"one pixel off", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winGame& w = StartGame();
    PressBoard(w, 50, 60);
    hb.Advance(20);
    PointAt(w, 50 + c.releaseDx, 60);
    Release();
    // The poll 5 ms from now sees this many ticks since the press.
    const int64_t pollUs = hb.Clock().Now() + 5000;
    w.MouseDownTick = static_cast<int32_t>(pollUs * 60 / 1000000 + 1) - c.ticksAtPoll;
    hb.Advance(10);
    EXPECT_EQ(w.pBoardPuzzle->HueShift(), c.hue);
    EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 10);
    EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 20);
    EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
    EXPECT_EQ(Armings(w), 1);
    Restart();
  }
}

TEST_F(BoardMovesTest, ThreeClicksBringTheHueRoundEachWithACrossFade) {
  winGame& w = StartGame();
  for (int hue : {1, 2, 0}) {
    WinGameAccess::pCrossFadeTemp(w).reset();
    const int32_t before = fw::Ticks();
    PressBoard(w, 10, 10);
    Release();
    hb.Advance(30);
    EXPECT_EQ(w.pBoardPuzzle->HueShift(), hue);
    // Shown with the cross-fade: a snapshot of the old board, and the
    // fade's quarter second passed inside the poll.
    EXPECT_NE(WinGameAccess::pCrossFadeTemp(w), nullptr);
    EXPECT_GE(fw::Ticks() - before, 15);
    hb.Advance(400);
  }
}

TEST_F(BoardMovesTest, PressIsSwallowedDuringAnAnimationAndIgnoredOnASolvedOrPausedBoard) {
  winGame& w = StartGame();
  w.bAnimating = true;
  EXPECT_TRUE(w.cGameBoard_MouseDown(5, 5));
  EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
  w.bAnimating = false;

  w.bIsPuzzleSolved = true;
  EXPECT_FALSE(w.cGameBoard_MouseDown(5, 5));
  EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
  w.bIsPuzzleSolved = false;

  // Paused: the clock off with played time. The press starts no drag.
  w.tmrGameClock->SetMode(0);
  w.pBoardPuzzle->GameTimeBlockStart = 0;
  w.pBoardPuzzle->GameTime = 600;
  ASSERT_TRUE(w.isGamePaused());
  EXPECT_FALSE(w.cGameBoard_MouseDown(5, 5));
  EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 10);
  // ... but resumes the game; the next press drags.
  EXPECT_EQ(w.tmrGameClock->Mode(), 2);
  EXPECT_FALSE(w.isGamePaused());
  PressBoard(w, 5, 5);
  EXPECT_EQ(w.tmrMouseMove->Mode(), 2);
  hb.Advance(25);
  PointAt(w, 5 + 399, 5);
  hb.Advance(100);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 110);
}

TEST_F(BoardMovesTest, CursorOnEnteringTheBoardFollowsThePress) {
  winGame& w = StartGame();
  w.cGameBoard_MouseEnter();
  EXPECT_EQ(w.cGameBoard->MouseCursor(), fw::Cursors::HandOpen);
  PressBoard(w, 10, 10);
  w.cGameBoard_MouseEnter();
  EXPECT_EQ(w.cGameBoard->MouseCursor(), fw::Cursors::HandClosed);
}

// The press does not hold the pointer: during a drag the pointer shows the
// cursor of whatever lies under it, and the closed hand again when it comes
// back onto the board.
TEST_F(BoardMovesTest, PointerLeavingTheBoardDuringADragShowsWhatLiesUnderIt) {
  winGame& w = StartGame();
  fw::headless::SendMouseMove(w, WinX(w, 200), WinY(w, 200));
  EXPECT_EQ(hb.WindowCursor(w), fw::Cursors::HandOpen);
  PressBoard(w, 200, 200);
  EXPECT_EQ(hb.WindowCursor(w), fw::Cursors::HandClosed);
  fw::headless::SendMouseMove(w, WinX(w, -5), WinY(w, 200));
  EXPECT_EQ(hb.WindowCursor(w), fw::Cursors::Standard);
  fw::headless::SendMouseMove(w, WinX(w, 100), WinY(w, 200));
  EXPECT_EQ(hb.WindowCursor(w), fw::Cursors::HandClosed);
  fw::headless::SendMouseUp(w, WinX(w, 100), WinY(w, 200));
}

TEST_F(BoardMovesTest, ADragPollOnASolvedBoardStopsThePress) {
  winGame& w = StartGame();
  PressBoard(w, 10, 10);
  hb.Advance(25);
  w.bIsPuzzleSolved = true;
  PointAt(w, 200, 200);
  hb.Advance(100);
  EXPECT_EQ(w.tmrMouseMove->Mode(), 0);
  EXPECT_EQ(w.cGameBoard->MouseCursor(), fw::Cursors::HandOpen);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 10);
}

TEST_F(BoardMovesTest, EveryAppliedMoveDrawsFastAndFullResolutionReturnsWhenNothingMoves) {
  struct Case {
    const char* name;
    void (*move)(PlayTest&, winGame&);
  } cases[] = {
      {"drag", [](PlayTest& t, winGame& w) {
         t.PressBoard(w, 100, 100);
         t.hb.Advance(25);
         t.PointAt(w, 160, 130);
         t.hb.Advance(100);
       }},
      {"wheel", [](PlayTest& t, winGame& w) {
         fw::headless::SendWheel(w, PlayTest::WinX(w, 100), PlayTest::WinY(w, 100), 3, 0);
         t.hb.Advance(100);
       }},
      {"arrow keys", [](PlayTest& t, winGame& w) {
         w.iKeyboardScrollerX = 2;
         w.tmrKeyboardScroller->SetMode(2);
         t.hb.Advance(75);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winGame& w = StartGame();
    hb.Advance(600);
    w.pBoardPuzzle->SetNoHighRes(false);
    const int32_t h = w.pBoardPuzzle->SlideHorizontal();
    c.move(*this, w);
    ASSERT_NE(w.pBoardPuzzle->SlideHorizontal(), h);
    EXPECT_TRUE(w.pBoardPuzzle->NoHighRes());
    EXPECT_NE(w.tmrDisableFastRender->Mode(), 0);
    Release();
    hb.Advance(2000);
    EXPECT_FALSE(w.pBoardPuzzle->NoHighRes());
    Restart();
  }
}

// ---- The wheel ----

TEST_F(BoardMovesTest, WheelStepsWithinOneHundredMillisecondsAreAppliedTogether) {
  winGame& w = StartGame();
  const int x = WinX(w, 100), y = WinY(w, 100);
  EXPECT_TRUE(fw::headless::SendWheel(w, x, y, 1, 0));
  hb.Advance(40);
  EXPECT_TRUE(fw::headless::SendWheel(w, x, y, 2, 1));
  hb.Advance(40);
  EXPECT_TRUE(fw::headless::SendWheel(w, x, y, 0, -3));
  EXPECT_EQ(w.QueueDeltaX, 3);
  EXPECT_EQ(w.QueueDeltaY, -2);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 10);
  // The shot armed by the first step is not restarted by the later ones.
  hb.Advance(20);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 13);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 18);
  EXPECT_NEAR(w.pBoardPuzzle->DistanceTraveled, std::sqrt(13.0), 1e-12);
  EXPECT_EQ(w.QueueDeltaX, 0);
  EXPECT_EQ(w.QueueDeltaY, 0);
  EXPECT_EQ(Armings(w), 1);
  EXPECT_EQ(w.tmrMouseWheel->Mode(), 0);
}

TEST_F(BoardMovesTest, WheelStepsThatCancelOutChangeAndArmNothingButStartTheClock) {
  winGame& w = StartGame();
  // A fresh puzzle: the clock has not started yet.
  w.tmrGameClock->SetMode(0);
  w.pBoardPuzzle->GameTime = 0;
  w.pBoardPuzzle->GameTimeBlockStart = 0;
  const int x = WinX(w, 100), y = WinY(w, 100);
  fw::headless::SendWheel(w, x, y, 2, -1);
  fw::headless::SendWheel(w, x, y, -2, 1);
  hb.Advance(150);
  EXPECT_EQ(w.tmrGameClock->Mode(), 2) << "the wheel's shot starts the clock";
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 10);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 20);
  EXPECT_EQ(w.pBoardPuzzle->DistanceTraveled, 0);
  EXPECT_EQ(Armings(w), 0);
}

TEST_F(BoardMovesTest, WheelIsTakenButIgnoredUnderOverlaysOnASolvedBoardAndDuringAnimations) {
  struct Case {
    const char* name;
    void (*set)(winGame&, bool);
  } cases[] = {
      {"level list", [](winGame& w, bool on) { w.cLevelsContainer->SetVisible(on); }},
      {"instructions", [](winGame& w, bool on) { w.cInstructions->SetVisible(on); }},
      {"solved", [](winGame& w, bool on) { w.bIsPuzzleSolved = on; }},
      {"animation", [](winGame& w, bool on) { w.bAnimating = on; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winGame& w = StartGame();
    c.set(w, true);
    EXPECT_TRUE(w.Event_MouseWheel(0, 0, 3, 4));
    EXPECT_EQ(w.QueueDeltaX, 0);
    EXPECT_EQ(w.QueueDeltaY, 0);
    EXPECT_EQ(w.tmrMouseWheel->Mode(), 0);
    c.set(w, false);
    EXPECT_TRUE(w.Event_MouseWheel(0, 0, 3, 4));
    EXPECT_EQ(w.QueueDeltaX, 3);
    hb.Advance(100);
    EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 13);
    Restart();
  }
}

// ---- The arrow-key queue ----

TEST_F(BoardMovesTest, ArrowKeyQueueIsAppliedEachTickAndTheTimerStopsAfterTenIdleTicks) {
  winGame& w = StartGame();
  w.iKeyboardScrollerX = -2;
  w.iKeyboardScrollerY = 1;
  w.tmrKeyboardScroller->SetMode(2);
  hb.Advance(75);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 8);
  EXPECT_EQ(w.pBoardPuzzle->SlideVertical(), 21);
  EXPECT_NEAR(w.pBoardPuzzle->DistanceTraveled, std::sqrt(5.0), 1e-12);
  EXPECT_EQ(w.iKeyboardScrollerX, 0);
  EXPECT_EQ(w.iKeyboardScrollerY, 0);
  EXPECT_EQ(Armings(w), 1);

  // Idle ticks; a key in between starts the count anew.
  hb.Advance(75 * 5);
  EXPECT_EQ(WinGameAccess::keyboardScrollerSkipped(w), 5);
  w.iKeyboardScrollerX = 1;
  hb.Advance(75);
  EXPECT_EQ(WinGameAccess::keyboardScrollerSkipped(w), 0);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 9);
  hb.Advance(75 * 9);
  EXPECT_EQ(w.tmrKeyboardScroller->Mode(), 2);
  hb.Advance(75);
  EXPECT_EQ(w.tmrKeyboardScroller->Mode(), 0);
  EXPECT_EQ(Armings(w), 2);
}

// A held arrow key repeats faster than the scroller's 75 ms beat; the keys
// only fill the queue, so the board still moves at every beat.
TEST_F(BoardMovesTest, AHeldArrowKeyMovesTheBoardAtEveryBeat) {
  winGame& w = StartGame();
  const std::string left = "\x1C";
  std::vector<int32_t> slides;
  for (int i = 0; i < 10; ++i) {
    fw::headless::SendKey(w, left);
    hb.Advance(30);
    slides.push_back(w.pBoardPuzzle->SlideHorizontal());
  }
  // Read after 30, 60, ... 300 ms: the keys at 0, 30 and 60 ms reach the
  // board at 75 ms, those at 90 and 120 at 150 ms, at 150, 180 and 210 at
  // 225 ms, at 240 and 270 at 300 ms.
  EXPECT_EQ(slides, (std::vector<int32_t>{10, 10, 7, 7, 5, 5, 5, 2, 2, 0}));
}

TEST_F(BoardMovesTest, ArrowKeyQueueIsNeverAppliedToASolvedBoard) {
  winGame& w = StartGame();
  w.bIsPuzzleSolved = true;
  w.iKeyboardScrollerX = 4;
  w.tmrKeyboardScroller->SetMode(2);
  hb.Advance(75 * 9);
  EXPECT_EQ(w.tmrKeyboardScroller->Mode(), 2);
  hb.Advance(75);
  EXPECT_EQ(w.tmrKeyboardScroller->Mode(), 0);
  EXPECT_EQ(w.pBoardPuzzle->SlideHorizontal(), 10);
  EXPECT_EQ(w.iKeyboardScrollerX, 4);
  EXPECT_EQ(Armings(w), 0);
}

}  // namespace
