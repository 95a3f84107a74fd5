// Board moves: drag, click, wheel and the arrow-key queue. None of them
// works through drag events: a press starts tmrMouseMove, which polls the
// button and the pointer; the wheel and the arrow keys fill queues that
// their timers apply. Every applied move adds to the distance travelled,
// refreshes the info line, draws the board at once and arms the solved test.
#include "app/GameWindow.h"
#include "effects/GlobalMethods.h"
#include "framework/Clock.h"
#include "framework/ui/System.h"
#include "play/SlideMath.h"

namespace {
constexpr int kFirstPollMs = 25;
constexpr int kMovingPollMs = 100;
constexpr int kRestingPollMs = 200;
}  // namespace

bool winGame::cGameBoard_MouseDown(int32_t x, int32_t y) {
  if (DoingAnimation()) return true;
  if (!pBoardPuzzle || IsPuzzleSolved()) return false;
  if (isGamePaused()) {
    // The press resumes the game and starts no drag.
    NeedClockStart();
    return false;
  }
  StopHandAnimation();
  MouseDownTick = fw::Ticks();
  LastMouseX = MouseDownX = x;
  LastMouseY = MouseDownY = y;
  MouseDownSlideX = pBoardPuzzle->SlideHorizontal();
  MouseDownSlideY = pBoardPuzzle->SlideVertical();
  cGameBoard->SetMouseCursor(fw::Cursors::HandClosed);
  tmrMouseMove->SetPeriod(kFirstPollMs);
  tmrMouseMove->SetMode(fw::Timer::kModeMultiple);
  return false;
}

void winGame::cGameBoard_MouseEnter() {
  cGameBoard->SetMouseCursor(tmrMouseMove->Mode() != 0 ? fw::Cursors::HandClosed : fw::Cursors::HandOpen);
}

void winGame::ApplyBoardMove(int32_t h, int32_t v) {
  const int32_t oldH = pBoardPuzzle->SlideHorizontal();
  const int32_t oldV = pBoardPuzzle->SlideVertical();
  pBoardPuzzle->SetSlideHorizontal(h);
  pBoardPuzzle->SetSlideVertical(v);
  pBoardPuzzle->DistanceTraveled += GlobalMethods::Distance(oldH, oldV, h, v);
  UpdateInfo();
  DrawGameBoard(nullptr, false);
}

void winGame::tmrMouseMove_Action() {
  NeedClockStart();
  // Starting the clock fades the board and lets events run meanwhile: a
  // pause, a solve or a new puzzle may have ended this press by now.
  if (tmrMouseMove->Mode() == 0 || !pBoardPuzzle) return;

  if (fw::System::MouseDown()) {
    const int32_t sx = fw::System::MouseX();
    const int32_t sy = fw::System::MouseY();
    if (sx != LastMouseX || sy != LastMouseY) {
      LastMouseX = sx;
      LastMouseY = sy;
      if (tmrMouseMove->Period() != kMovingPollMs) tmrMouseMove->SetPeriod(kMovingPollMs);
      if (IsPuzzleSolved()) {
        cGameBoard->SetMouseCursor(fw::Cursors::HandOpen);
        tmrMouseMove->SetMode(fw::Timer::kModeOff);
        return;
      }
      const int32_t px = cGameBoard->MouseX() - cGameBoard->Left();
      const int32_t py = cGameBoard->MouseY() - cGameBoard->Top();
      const int32_t h = slide_math::DragSlide(MouseDownSlideX, MouseDownX, px, cGameBoard->Width());
      const int32_t v = slide_math::DragSlide(MouseDownSlideY, MouseDownY, py, cGameBoard->Height());
      if (h != pBoardPuzzle->SlideHorizontal() || v != pBoardPuzzle->SlideVertical()) ApplyBoardMove(h, v);
    } else if (tmrMouseMove->Period() == kRestingPollMs) {
      CheckForSolved();
    } else {
      tmrMouseMove->SetPeriod(kRestingPollMs);
      // The board stands where the resting pointer put it.
      ReportEndWhenShown("drag-move", sx, sy);
    }
    return;
  }

  // The button is up: a release at the press pixel soon after the press
  // turns the hue, any other release only asks for the solved test.
  cGameBoard->SetMouseCursor(fw::Cursors::HandOpen);
  const int32_t px = cGameBoard->MouseX() - cGameBoard->Left();
  const int32_t py = cGameBoard->MouseY() - cGameBoard->Top();
  if (slide_math::IsClickRelease(MouseDownTick, fw::Ticks(), MouseDownX, MouseDownY, px, py) && !IsPuzzleSolved()) {
    CrossFadeSetup();
    pBoardPuzzle->RotateHue();
    UpdateInfo();
    DrawGameBoard(nullptr, true);
    CrossFadeAnimate();
  }
  tmrMouseMove->SetMode(fw::Timer::kModeOff);
  CheckForSolved();
}

bool winGame::Event_MouseWheel(int, int, int deltaX, int deltaY) {
  if (!DoingAnimation() && !IsPuzzleSolved() && !cLevelsContainer->Visible() && !cInstructions->Visible()) {
    StopHandAnimation();
    QueueDeltaX = slide_math::AddSteps(QueueDeltaX, deltaX);
    QueueDeltaY = slide_math::AddSteps(QueueDeltaY, deltaY);
    // A pending shot is not restarted: steps within its 100 ms gather.
    if (tmrMouseWheel->Mode() != fw::Timer::kModeSingle) tmrMouseWheel->SetMode(fw::Timer::kModeSingle);
  }
  return true;
}

void winGame::tmrMouseWheel_Action() {
  NeedClockStart();
  // A solve that ran while the clock's fade let events through keeps its
  // snapped board; the queue waits for the next puzzle.
  if (!pBoardPuzzle || IsPuzzleSolved()) return;
  const int32_t h = slide_math::AddSteps(pBoardPuzzle->SlideHorizontal(), QueueDeltaX);
  const int32_t v = slide_math::AddSteps(pBoardPuzzle->SlideVertical(), QueueDeltaY);
  if (h == pBoardPuzzle->SlideHorizontal() && v == pBoardPuzzle->SlideVertical()) return;
  // The shot has turned its timer off before this runs, so the board
  // drawing would not see a move under way: the wheel's move is drawn fast
  // like every other, and full resolution returns once nothing moves.
  pBoardPuzzle->SetNoHighRes(true);
  tmrDisableFastRender->SetMode(fw::Timer::kModeMultiple);
  ApplyBoardMove(h, v);
  CheckForSolved();
  QueueDeltaX = 0;
  QueueDeltaY = 0;
}

void winGame::tmrKeyboardScroller_Action() {
  if (!pBoardPuzzle || IsPuzzleSolved() || (iKeyboardScrollerX == 0 && iKeyboardScrollerY == 0)) {
    keyboardScrollerSkipped += 1;
    if (keyboardScrollerSkipped > 9) tmrKeyboardScroller->SetMode(fw::Timer::kModeOff);
    return;
  }
  keyboardScrollerSkipped = 0;
  const int32_t h = slide_math::AddSteps(pBoardPuzzle->SlideHorizontal(), iKeyboardScrollerX);
  const int32_t v = slide_math::AddSteps(pBoardPuzzle->SlideVertical(), iKeyboardScrollerY);
  ApplyBoardMove(h, v);
  CheckForSolved();
  iKeyboardScrollerX = 0;
  iKeyboardScrollerY = 0;
}
