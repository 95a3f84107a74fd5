// Hints: the arrow and the hand that shows the move.
#include "app/GameWindow.h"
#include "app/ResourceItems.h"
#include "effects/GlobalMethods.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "framework/Clock.h"
#include "play/HintHand.h"

// Draws the arrow and stores its end points in the HintArrow fields; PlaceHintHand reads only
// those, so the arrow must be drawn before the hand is placed. A null g draws straight onto the
// board control.
void winGame::DrawHintArrow(fw::Graphics* g) {
  if (!pBoardPuzzle || !pPiecePuzzle) return;
  std::unique_ptr<fw::Graphics> own;
  if (!g) {
    own = cGameBoard->Graphics();
    g = own.get();
  }
  const HintHand::Arrow a =
      HintHand::ArrowPoints(g->Width(), g->Height(), pPiecePuzzle->SlideHorizontal(), pPiecePuzzle->SlideVertical(),
                            pBoardPuzzle->SlideHorizontal(), pBoardPuzzle->SlideVertical());
  HintArrowX1 = a.x1;
  HintArrowY1 = a.y1;
  HintArrowX2 = a.x2;
  HintArrowY2 = a.y2;

  // A black outline under a white arrow; the pen and colour are given back.
  const fw::Color color = g->ForeColor;
  const int penWidth = g->PenWidth, penHeight = g->PenHeight;
  g->ForeColor = 0x000000;
  // The black stroke at 5 under the white at 3 leaves a one-point black edge on each side.
  g->PenWidth = g->PenHeight = 5;
  GlobalMethods::DrawArrowLine(*g, HintArrowX2, HintArrowY2, HintArrowX1, HintArrowY1);
  g->ForeColor = 0xFFFFFF;
  g->PenWidth = g->PenHeight = 3;
  GlobalMethods::DrawArrowLine(*g, HintArrowX2, HintArrowY2, HintArrowX1, HintArrowY1);
  g->ForeColor = color;
  g->PenWidth = penWidth;
  g->PenHeight = penHeight;
}

void winGame::StopHandAnimation() {
  // A hand stopped before its last step reports its end as cut.
  const bool cut = tmrHandAnimation->Mode() != 0;
  HideHintHand();
  if (cut) ReportEndCut("hint");
}

void winGame::HideHintHand() {
  tmrHandAnimation->SetMode(0);
  // The hand is parked far outside the window rather than hidden.
  cCursor->SetLeft(99999);
  cCursor->SetTop(99999);
  Refresh(true);
}

void winGame::btnHint_Action() {
  if (DoingAnimation()) return;
  // A push that arrives after the last hint, or after a solve, changes
  // nothing: the key and the button press act 100 ms late.
  if (!pBoardPuzzle || !pPiecePuzzle || bIsPuzzleSolved) return;
  if (pBoardPuzzle->HintCount >= iMaxHints) return;

  // The clock is started first, with its cross-fade, and the arrow is drawn on the board after it.
  NeedClockStart();
  DrawHintArrow(nullptr);
  bHandAnimationStartMove = false;
  cCursor->SetVisible(false);
  SetHandPicture(HandOpenImage());
  // tmrHandAnimation_Action measures every step from this tick.
  iHandAnimStart = fw::Ticks();
  tmrHandAnimation->SetMode(2);

  pBoardPuzzle->HintCount += 1;
  if (pBoardPuzzle->HintCount >= iMaxHints) btnHint->SetEnabled(false);
  // Shows the hints left: with iMaxHints 3, the first hint leaves 2.
  stHints->SetText(fw::Str(static_cast<int64_t>(iMaxHints) - pBoardPuzzle->HintCount));
}

void winGame::btnHint_NeedIcon(int32_t retinaMultiple) {
  const fw::PicturePtr pic = LifePreserve();
  if (!pic || pic->Width() < 1 || pic->Height() < 1) return;
  // Fits the icon into the button less 12 points: a 16-point picture in a 44-point button gives
  // min(max(2, 1), 2) = 2; a 64-point one gives min(max(0.5, 1), 0.5) = 0.5.
  const double s = std::min(std::max((btnHint->Width() - 12) / static_cast<double>(pic->Width()), 1.0),
                            (btnHint->Height() - 12) / static_cast<double>(pic->Height()));
  btnHint->SetIcon(ImagePlayUtilityLibrary::ScaleDeep(pic, s * retinaMultiple), false);
}

void winGame::tmrHandAnimation_Action() {
  switch (HintHand::StepAt(static_cast<int64_t>(fw::Ticks()) - iHandAnimStart)) {
    case HintHand::Step::Wait:
      break;
    case HintHand::Step::Open:
      PlaceHintHand(HintHand::kOpenPlace);
      break;
    case HintHand::Step::Move:
      // The closed hand replaces the open one once, at the first Move tick.
      if (!bHandAnimationStartMove) {
        bHandAnimationStartMove = true;
        SetHandPicture(HandClosedImage());
      }
      PlaceHintHand(HintHand::MovePlace(static_cast<int64_t>(fw::Ticks()) - iHandAnimStart));
      break;
    case HintHand::Step::Hide:
      // The timer runs on through Hide; only Stop turns it off.
      if (cCursor->Visible()) cCursor->SetVisible(false);
      break;
    case HintHand::Step::Stop:
      HideHintHand();
      ReportEndWhenShown("hint");
      break;
  }
}

void winGame::SetHandPicture(const fw::PicturePtr& picture) {
  // Without its picture the hand keeps its size and shows nothing.
  cCursor->SetBackdrop(picture);
  if (!picture) return;
  cCursor->SetWidth(picture->Width());
  cCursor->SetHeight(picture->Height());
}

void winGame::PlaceHintHand(double place) {
  // Rebuilt from the fields that DrawHintArrow stored.
  const HintHand::Arrow arrow{HintArrowX1, HintArrowY1, HintArrowX2, HintArrowY2};
  const HintHand::Position p = HintHand::HandPosition(arrow, place, cGameBoard->Left(), cGameBoard->Top(),
                                                      cCursor->Width(), cCursor->Height());
  cCursor->SetLeft(p.left);
  cCursor->SetTop(p.top);
  if (!cCursor->Visible()) cCursor->SetVisible(true);
}
