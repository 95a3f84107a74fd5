// Hints: the arrow over the board and the hand that shows the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/DeviceSurface.h"
#include "support/GameWindowFixture.h"
#include "app/ResourceItems.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "framework/Clock.h"
#include "play/HintHand.h"
#include "play_test_support.h"

namespace {

using HintHand::Step;

// Masking off the top byte compares red, green and blue only, so a fill of 0x808080 reads back as
// 0x808080 whatever its top byte holds.
uint32_t Px(const fw::PicturePtr& p, int x, int y) { return p->ConstRow(y)[x] & 0xFFFFFF; }

TEST(HintHandTest, ArrowPointsFromTheRawSlideDifference) {
  struct Case {
    const char* name;
    int32_t width, height, pieceH, pieceV, boardH, boardV;
    HintHand::Arrow arrow;
  };
  // The head sits at the truncated centre and the tail at the centre plus board slide minus piece
  // slide: for "board ahead", 200 + (50 - 10) = 240 and 200 + (45 - 5) = 240; for "-80 against
  // 20", 200 + (20 + 80) = 300 and 200 + (-80 - 20) = 100.
  const Case cases[] = {
      {"equal slides: no length", 400, 400, 30, 70, 30, 70, {200, 200, 200, 200}},
      {"-80 against 20 looks equal but is 100 apart", 400, 400, -80, 20, 20, -80, {200, 200, 300, 100}},
      {"board ahead of the piece", 400, 400, 10, 5, 50, 45, {200, 200, 240, 240}},
      {"piece ahead of the board", 400, 400, 50, 45, 10, 5, {200, 200, 160, 160}},
      {"odd sizes: the centre truncated", 401, 301, 0, 0, 7, -7, {200, 150, 207, 143}},
      {"slides at the Int32 limits saturate", 400, 400, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN,
       {200, 200, INT32_MAX, INT32_MIN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HintHand::Arrow a = HintHand::ArrowPoints(c.width, c.height, c.pieceH, c.pieceV, c.boardH, c.boardV);
    EXPECT_EQ(a.x1, c.arrow.x1);
    EXPECT_EQ(a.y1, c.arrow.y1);
    EXPECT_EQ(a.x2, c.arrow.x2);
    EXPECT_EQ(a.y2, c.arrow.y2);
  }
}

TEST(HintHandTest, StepsAndPlacesAtTheirTicks) {
  struct Case {
    int64_t t;
    Step step;
    double place;  // for Move
  };
  // Ticks below 15 wait, 15 to 29 open, 30 to 99 move, 100 to 119 hide, and from 120 on stop. The
  // place falls from 1 at tick 30 to 0 at tick 90: at tick 45 it is 1 - 15/60 = 0.75, and from
  // tick 90 on it holds at 0.
  const Case cases[] = {
      {-5, Step::Wait, 0}, {0, Step::Wait, 0},   {14, Step::Wait, 0},  {15, Step::Open, 0},
      {29, Step::Open, 0}, {30, Step::Move, 1},  {45, Step::Move, 0.75}, {60, Step::Move, 0.5},
      {90, Step::Move, 0}, {99, Step::Move, 0},  {100, Step::Hide, 0}, {119, Step::Hide, 0},
      {120, Step::Stop, 0}, {5000, Step::Stop, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(HintHand::StepAt(c.t), c.step);
    if (c.step == Step::Move) {
      EXPECT_DOUBLE_EQ(HintHand::MovePlace(c.t), c.place);
    }
  }
  // The hand picture centred on the point, in window coordinates.
  const HintHand::Arrow arrow{200, 200, 240, 160};
  // The point is head + place × (tail - head), less half the hand: place 0.5 gives 200 + 0.5 × 40
  // = 220 and 200 + 0.5 × (-40) = 180. kOpenPlace gives 250 and 150, a quarter of the arrow past
  // the tail.
  struct Place { double place; int32_t left, top; } places[] = {
      {HintHand::kOpenPlace, 167 + 250 - 32, 49 + 150 - 32},
      {1, 167 + 240 - 32, 49 + 160 - 32},
      {0.5, 167 + 220 - 32, 49 + 180 - 32},
      {0, 167 + 200 - 32, 49 + 200 - 32},
  };
  for (const Place& p : places) {
    const HintHand::Position pos = HintHand::HandPosition(arrow, p.place, 167, 49, 64, 64);
    EXPECT_EQ(pos.left, p.left) << p.place;
    EXPECT_EQ(pos.top, p.top) << p.place;
  }
  // Odd hand sizes: Int of the real sum.
  EXPECT_EQ(HintHand::HandPosition({0, 0, 0, 0}, 1, 10, 10, 5, 7).left, 7);
  EXPECT_EQ(HintHand::HandPosition({0, 0, 0, 0}, 1, 10, 10, 5, 7).top, 6);
}

class HintsTest : public GameWindowTest {
 protected:
  // A started game with the board 20 points left of and 40 points below
  // the piece's slides, both hints left, no overlay.
  winGame& StartPlaying() {
    // Board minus piece is (10 - 30, 45 - 5) = (-20, 40), which puts the tail 20 points left of
    // the head and 40 below it.
    winGame& w = ReadyForHints(Start());
    w.pPiecePuzzle->SetSlideHorizontal(30);
    w.pPiecePuzzle->SetSlideVertical(5);
    w.pBoardPuzzle->SetSlideHorizontal(10);
    w.pBoardPuzzle->SetSlideVertical(45);
    return w;
  }

  // t counts ticks since iHandAnimStart, so StepAt can sort each sample into its step.
  struct Seen {
    int64_t t;
    bool visible;
    bool closed;
    int32_t left, top;
  };
  // What the hand shows at each step of its timer until the timer stops.
  std::vector<Seen> Watch(winGame& w) {
    std::vector<Seen> seen;
    // At most 40 steps of 100 ms, ending as soon as the timer leaves mode 2; the bound stops a
    // timer that never ends from holding the test.
    for (int i = 0; i < 40 && w.tmrHandAnimation->Mode() == 2; ++i) {
      hb.Advance(100);
      seen.push_back({static_cast<int64_t>(fw::Ticks()) - w.iHandAnimStart, w.cCursor->Visible(),
                      w.cCursor->Backdrop() == HandClosedImage(), w.cCursor->Left(), w.cCursor->Top()});
    }
    return seen;
  }
};

TEST_F(HintsTest, HandWaitsOpenBehindTheTailClosesDragsToTheHeadAndVanishes) {
  winGame& w = StartPlaying();
  w.btnHint_Action();
  // The arrow: head at the board's centre, tail at the head minus (20, -40).
  const int32_t cx = w.cGameBoard->Width() / 2, cy = w.cGameBoard->Height() / 2;
  EXPECT_EQ(w.HintArrowX1, cx);
  EXPECT_EQ(w.HintArrowY1, cy);
  EXPECT_EQ(w.HintArrowX2, cx - 20);
  EXPECT_EQ(w.HintArrowY2, cy + 40);
  EXPECT_EQ(w.tmrHandAnimation->Mode(), 2);
  EXPECT_FALSE(w.cCursor->Visible());
  ASSERT_TRUE(HandOpenImage());
  EXPECT_EQ(w.cCursor->Backdrop(), HandOpenImage());
  EXPECT_EQ(w.cCursor->Width(), HandOpenImage()->Width());
  EXPECT_EQ(w.pBoardPuzzle->HintCount, 1);
  EXPECT_EQ(w.stHints->Text(), "1");
  EXPECT_TRUE(w.btnHint->Enabled());

  const int32_t bl = w.cGameBoard->Left(), bt = w.cGameBoard->Top();
  // The hand is placed with its centre on the point, so positions are offset by half its size.
  const int32_t hw = w.cCursor->Width() / 2, hh = w.cCursor->Height() / 2;
  const std::vector<Seen> seen = Watch(w);
  ASSERT_FALSE(seen.empty());
  bool sawOpen = false, sawClosed = false, sawHidden = false;
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.t);
    switch (HintHand::StepAt(s.t)) {
      case Step::Wait:
        EXPECT_FALSE(s.visible);
        break;
      case Step::Open:
        sawOpen = true;
        EXPECT_TRUE(s.visible);
        EXPECT_FALSE(s.closed);
        // A quarter of the arrow behind the tail: (cx - 25, cy + 50).
        EXPECT_EQ(s.left, bl + cx - 25 - hw);
        EXPECT_EQ(s.top, bt + cy + 50 - hh);
        break;
      case Step::Move: {
        sawClosed = true;
        EXPECT_TRUE(s.visible);
        EXPECT_TRUE(s.closed);
        const double v = HintHand::MovePlace(s.t);
        // The real-valued sum is converted with fw::Int as in HandPosition: at v = 0.75 the left
        // edge is Int(bl + cx - 15 - hw).
        EXPECT_EQ(s.left, fw::Int(bl + cx - 20 * v - hw));
        EXPECT_EQ(s.top, fw::Int(bt + cy + 40 * v - hh));
        // From tick 90 the place is 0, so the hand sits exactly on the head.
        if (s.t >= 90) {
          EXPECT_EQ(s.left, bl + cx - hw);
          EXPECT_EQ(s.top, bt + cy - hh);
        }
        break;
      }
      case Step::Hide:
        sawHidden = true;
        EXPECT_FALSE(s.visible);
        break;
      case Step::Stop:
        // Once stopped, the cursor is parked at 99999 on both axes.
        EXPECT_EQ(s.left, 99999);
        EXPECT_EQ(s.top, 99999);
        break;
    }
  }
  EXPECT_TRUE(sawOpen && sawClosed && sawHidden);
  // About two seconds in all: stopped within a timer beat after tick 120.
  EXPECT_GE(seen.back().t, 120);
  EXPECT_LT(seen.back().t, 120 + 7);
  EXPECT_EQ(w.tmrHandAnimation->Mode(), 0);
  EXPECT_EQ(w.cCursor->Left(), 99999);
}

TEST_F(HintsTest, TwoHintsPerPuzzleAndNoneWhereNoneIsDue) {
  winGame& w = StartPlaying();
  w.btnHint_Action();
  w.btnHint_Action();
  EXPECT_EQ(w.pBoardPuzzle->HintCount, 2);
  EXPECT_EQ(w.stHints->Text(), "0");
  EXPECT_FALSE(w.btnHint->Enabled());
  // A late third push (a key pressed twice within the button's 100 ms)
  // uses nothing.
  w.btnHint->Push(true);
  w.btnHint_Action();
  EXPECT_EQ(w.pBoardPuzzle->HintCount, 2);
  EXPECT_EQ(w.stHints->Text(), "0");

  struct Case {
    const char* name;
    bool animating, solved;
  } cases[] = {{"animation running", true, false}, {"solved board", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.StopHandAnimation();
    w.pBoardPuzzle->HintCount = 0;
    w.stHints->SetText("2");
    w.btnHint->SetEnabled(true);
    w.bAnimating = c.animating;
    w.bIsPuzzleSolved = c.solved;
    w.btnHint_Action();
    EXPECT_EQ(w.pBoardPuzzle->HintCount, 0);
    EXPECT_EQ(w.tmrHandAnimation->Mode(), 0);
    EXPECT_EQ(w.stHints->Text(), "2");
    // Both conditions are lowered again, so the next case has only its own.
    w.bAnimating = false;
    w.bIsPuzzleSolved = false;
  }
}

TEST_F(HintsTest, SecondHintRestartsTheHandWithNewPoints) {
  winGame& w = StartPlaying();
  w.btnHint_Action();
  hb.Advance(1000);  // the closed hand on its way
  ASSERT_TRUE(w.bHandAnimationStartMove);
  ASSERT_EQ(w.cCursor->Backdrop(), HandClosedImage());
  // Horizontal slides are now equal, so the new arrow has no horizontal length: X2 equals X1 and
  // Y2 is Y1 + 40.
  w.pBoardPuzzle->SetSlideHorizontal(30);  // the player moved meanwhile
  const int32_t start = fw::Ticks();
  w.btnHint_Action();
  // The second hint restarts the hand's clock at the push and returns to a hidden, open hand that
  // is waiting.
  EXPECT_EQ(w.iHandAnimStart, start);
  EXPECT_FALSE(w.bHandAnimationStartMove);
  EXPECT_FALSE(w.cCursor->Visible());
  EXPECT_EQ(w.cCursor->Backdrop(), HandOpenImage());
  EXPECT_EQ(w.HintArrowX2, w.HintArrowX1);
  EXPECT_EQ(w.HintArrowY2, w.HintArrowY1 + 40);
  const std::vector<Seen> seen = Watch(w);
  EXPECT_GE(seen.back().t, 120);
}

TEST_F(HintsTest, StoppingRemovesHandAndTimer) {
  winGame& w = StartPlaying();
  w.btnHint_Action();
  hb.Advance(500);
  ASSERT_TRUE(w.cCursor->Visible());
  w.StopHandAnimation();
  EXPECT_EQ(w.tmrHandAnimation->Mode(), 0);
  EXPECT_EQ(w.cCursor->Left(), 99999);
  EXPECT_EQ(w.cCursor->Top(), 99999);
  // Three seconds later the cursor is still parked, so no timer beat is left to move it.
  hb.Advance(3000);
  EXPECT_EQ(w.cCursor->Left(), 99999);
}

TEST_F(HintsTest, PressOrWheelStepOnTheBoardEndsTheHand) {
  for (bool wheel : {false, true}) {
    SCOPED_TRACE(wheel ? "wheel" : "press");
    winGame& w = StartPlaying();
    w.btnHint_Action();
    hb.Advance(500);
    ASSERT_TRUE(w.cCursor->Visible());
    ASSERT_EQ(w.tmrHandAnimation->Mode(), 2);
    const int x = w.cGameBoard->Left() + 100, y = w.cGameBoard->Top() + 100;
    if (wheel) {
      // The events go through the backend at a point 100 points inside the board, and the hand
      // must end at once.
      fw::headless::SendWheel(w, x, y, 0, 1);
    } else {
      fw::headless::SendMouseDown(w, x, y);
    }
    EXPECT_EQ(w.tmrHandAnimation->Mode(), 0);
    EXPECT_EQ(w.cCursor->Left(), 99999);
    EXPECT_EQ(w.cCursor->Top(), 99999);
    // The press is released before Restart, so the next pass starts with no button held.
    if (!wheel) fw::headless::SendMouseUp(w, x, y);
    Restart();
  }
}

// The hint button's icon: the lifebuoy picture itself, mask included,
// fitted into the button less 12 points each way (18 points on the 30-point
// button), at the device pixels of each multiple.
TEST_F(HintsTest, ButtonIconIsTheLifebuoyFittedInsideTheButtonLessTwelvePoints) {
  winGame& w = StartPlaying();
  auto pixels = [&w] {
    const fw::PicturePtr& b = w.btnHint->pBuffer;
    std::vector<uint32_t> out;
    for (int y = 0; y < b->Height(); ++y) out.insert(out.end(), b->ConstRow(y), b->ConstRow(y) + b->Width());
    return out;
  };
  // 30 points less 12 leaves 18 points for the icon.
  ASSERT_EQ(w.btnHint->Width(), 30);
  ASSERT_EQ(w.btnHint->Height(), 30);
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    hb.SetRetinaMultiple(rm);
    hb.Advance(50);
    w.btnHint_NeedIcon(rm);
    w.btnHint->Render();
    ASSERT_NE(w.btnHint->pBuffer, nullptr);
    const std::vector<uint32_t> shown = pixels();

    const fw::PicturePtr buoy = LifePreserve();
    // The fit takes the width ratio, at least 1, capped by the height ratio: a 36 by 36 picture
    // gives min(max(0.5, 1), 0.5) = 0.5, and a 9 by 9 picture gives 2; either way the result is 18
    // points.
    const double s = std::min(std::max(18.0 / buoy->Width(), 1.0), 18.0 / buoy->Height());
    const fw::PicturePtr icon = ImagePlayUtilityLibrary::ScaleDeep(buoy, s * rm);
    // Multiplying by the multiple gives device pixels, so the icon is 36 pixels wide at multiple
    // 2.
    EXPECT_EQ(icon->Width(), 18 * rm);
    w.btnHint->SetIcon(icon, false);
    w.btnHint->Render();
    // Rendering with this reference icon must match, pixel for pixel, what the button drew with
    // its own.
    EXPECT_TRUE(pixels() == shown);
  }
}

TEST_F(HintsTest, ArrowIsWhiteOverBlackAndAbsentForEqualSlides) {
  winGame& w = StartPlaying();
  auto pic = fw::Picture::Create(100, 100);
  {
    fw::Graphics& g = pic->GetGraphics();
    g.ForeColor = 0x808080;
    g.FillRect(0, 0, 100, 100);
    w.DrawHintArrow(&g);
    // Drawing the arrow leaves the fore colour and pen width as it found them.
    EXPECT_EQ(g.ForeColor, 0x808080u);
    EXPECT_EQ(g.PenWidth, 1);
  }
  // With the slides from StartPlaying, the head is at the centre (50, 50) and the tail at (50 -
  // 20, 50 + 40) = (30, 90).
  EXPECT_EQ(w.HintArrowX1, 50);
  EXPECT_EQ(w.HintArrowY1, 50);
  EXPECT_EQ(w.HintArrowX2, 30);
  EXPECT_EQ(w.HintArrowY2, 90);
  // White along the line, black beside it, the rest untouched.
  // (anti-aliased, so nearly white and nearly black).
  auto grey = [&](int x, int y) { return Px(pic, x, y) & 0xFF; };
  // (40, 70) is the midpoint between (50, 50) and (30, 90), so it lies on the white pen.
  EXPECT_GT(grey(40, 70), 0xB0u);
  int black = 0, white = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      black += grey(x, y) < 0x20;
      white += grey(x, y) > 0xE0;
    }
  EXPECT_GT(black, 20);
  EXPECT_GT(white, 20);
  // Corners far from the line keep the grey fill.
  EXPECT_EQ(Px(pic, 5, 5), 0x808080u);
  EXPECT_EQ(Px(pic, 95, 95), 0x808080u);

  // Across a level shaft the pens hang below the line: the 5-unit black pen
  // under the 3-unit white one leaves 3 units of white over 2 of black.
  // Black, white and the grey mix to greys only.
  w.pBoardPuzzle->SetSlideVertical(w.pPiecePuzzle->SlideVertical());
  // Equal vertical slides with the board 40 points left give a level arrow from (50, 50) to (10,
  // 50).
  w.pBoardPuzzle->SetSlideHorizontal(w.pPiecePuzzle->SlideHorizontal() - 40);
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    test_support::DeviceSurface s(100, 100, rm, 0x808080);
    w.DrawHintArrow(&s.g());
    ASSERT_EQ(w.HintArrowX2, 10);
    ASSERT_EQ(w.HintArrowY2, 50);
    std::string column;
    // Rows 48 to 56 in points at x = 30, scaled to device pixels: rows 48 and 49 grey, 50 to 52
    // white, 53 and 54 black, 55 and 56 grey.
    for (int y = 48 * rm; y < 57 * rm; ++y) {
      const uint32_t p = s.Pixel(30 * rm, y);
      column += p == 0xFFFFFF ? 'W' : p == 0x000000 ? 'B' : p == 0x808080 ? '.' : '?';
    }
    EXPECT_EQ(column, std::string(2 * rm, '.') + std::string(3 * rm, 'W') + std::string(2 * rm, 'B') +
                          std::string(2 * rm, '.'));
    int tinted = 0;
    for (uint32_t p : s.Pixels()) {
      p &= 0xFFFFFF;
      // A pixel counts as tinted when its red or green differs from its blue, so a count of 0
      // means every pixel is a grey.
      tinted += (p >> 16) != (p & 255) || ((p >> 8) & 255) != (p & 255);
    }
    EXPECT_EQ(tinted, 0);
  }

  // Equal slides give a zero-length arrow, and drawing it must leave every pixel at the fill.
  w.pBoardPuzzle->SetSlideHorizontal(w.pPiecePuzzle->SlideHorizontal());
  w.pBoardPuzzle->SetSlideVertical(w.pPiecePuzzle->SlideVertical());
  auto empty = fw::Picture::Create(100, 100);
  empty->GetGraphics().ForeColor = 0x808080;
  empty->GetGraphics().FillRect(0, 0, 100, 100);
  w.DrawHintArrow(&empty->GetGraphics());
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(Px(empty, x, y), 0x808080u) << x << "," << y;
}

}  // namespace
