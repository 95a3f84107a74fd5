// Cross-fades of the board and the animation guard.
#include <algorithm>

#include "app/GameWindow.h"
#include "effects/PictureLimits.h"
#include "framework/Clock.h"
#include "framework/ui/Application.h"
#include "play/SlideIn.h"

bool winGame::DoingAnimation() {
  return bAnimating || animationLoops_ > 0 || tmrAnimLevels->Mode() != 0 || tmrSolvedAnimation->Mode() != 0;
}

void winGame::BeginAnimationLoop() { ++animationLoops_; }

void winGame::EndAnimationLoop() {
  animationLoops_ = std::max(0, animationLoops_ - 1);
  if (animationLoops_ > 0 || !newPuzzleDeferred_) return;
  // The new puzzle asked for during the loop starts from the event loop,
  // after the code that ran the loop has finished.
  newPuzzleDeferred_ = false;
  sNewPuzzleData = deferredPuzzleText_;
  deferredPuzzleText_.clear();
  tmrNewPuzzle->SetPeriod(10);
  tmrNewPuzzle->SetMode(1);
}

bool winGame::PresentAnimationFrame() {
  UpdateNow();
  if (fw::Application* app = fw::Application::Current()) app->DoEvents(-1);
  return !IsClosed();
}

fw::PicturePtr winGame::CreateBoardLookPicture() {
  const int32_t rm = std::max(1, gameBoard_RetinaMultiple);
  const PictureLimits::Size size = PictureLimits::FitScreens(cGameBoard->Width() * rm, cGameBoard->Height() * rm, rm);
  return fw::Picture::Create(size.width, size.height);
}

void winGame::CrossFadeSetup() {
  // Inside another loop the change shows when that loop ends (it redraws
  // the board in its latest state); the snapshot it fades from stays.
  if (animationLoops_ > 0) return;
  bAnimating = true;
  pCrossFadeTemp = CreateBoardLookPicture();
  if (pCrossFadeTemp) DrawGameBoard(&pCrossFadeTemp->GetGraphics(), false);
}

void winGame::CrossFadeAnimate() {
  if (animationLoops_ > 0) {
    // Inside another loop the change shows when that loop ends, without a
    // fade of its own: a running fade's end line comes after it; any other
    // loop reports only its own end, so this fade's end is cut.
    if (!crossFadeRunning_) ReportEndCut("fade");
    return;
  }
  bAnimating = true;
  BeginAnimationLoop();
  fw::PicturePtr newBoard = CreateBoardLookPicture();
  if (newBoard) DrawGameBoard(&newBoard->GetGraphics(), false);
  int32_t t0 = fw::Ticks();

  const bool faded = newBoard && pCrossFadeTemp;
  if (faded) {
    crossFadeRunning_ = true;
    for (;;) {
      double q = CrossFade::Progress(t0, fw::Ticks());
      bool last = q <= 0;
      if (auto g = cGameBoard->Graphics()) CrossFade::DrawFrame(*g, pCrossFadeTemp, newBoard, q);
      if (!PresentAnimationFrame() || last) break;
    }
    crossFadeRunning_ = false;
  }

  bAnimating = false;
  EndAnimationLoop();
  if (IsClosed()) return;
  Refresh(true);
  if (faded)
    ReportEndWhenShown("fade");
  else
    ReportEndCut("fade");
}
