// Layout, backdrop and the settling of resizes of the game window.
#include "app/BoardLayout.h"

#include <algorithm>
#include <cmath>

#include "app/GameWindow.h"
#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/PictureLimits.h"
#include "framework/Core.h"
#include "framework/ui/System.h"

BoardLayoutResult ComputeBoardLayout(const BoardLayoutInput& in) {
  BoardLayoutResult r;
  r.boardSide = fw::Int(std::min((in.containerWidth - 10) * kBoardWidthFactor, double(in.containerHeight) - 41));
  r.pieceSide = fw::Int(r.boardSide * 0.32);
  // Rounded down, not toward zero: the pair keeps its place in the container
  // wherever the container lies (beyond the left edge while the level list
  // is open), so a resize during the list's slide leaves it where a resize
  // of the closed game area would.
  r.pieceLeft = fw::Int(std::floor(in.windowWidth / 2.0 - (double(r.boardSide) + r.pieceSide + 20) / 2.0) +
                        double(in.containerLeft) - 19);
  r.boardLeft = r.pieceLeft + r.pieceSide + 20;
  r.paneTop = in.pieceTop + r.pieceSide + 6;
  r.paneLeft = fw::Int(r.pieceLeft + std::floor(r.pieceSide / 2.0 - in.paneWidth * 0.28));
  return r;
}

std::vector<int32_t> BeamPolygon(int32_t containerLeft, int32_t containerTop, int32_t pieceLeft, int32_t pieceTop,
                                 int32_t pieceSide, int32_t boardLeft, int32_t boardTop, int32_t boardSide) {
  return {pieceLeft - containerLeft,
          pieceTop + pieceSide - containerTop,
          pieceLeft + pieceSide - containerLeft,
          pieceTop - containerTop,
          boardLeft + boardSide - containerLeft,
          boardTop - containerTop,
          boardLeft - containerLeft,
          boardTop + boardSide - containerTop};
}

void winGame::AlignBoard() {
  BoardLayoutInput in;
  in.windowWidth = Width();
  in.containerLeft = cGameContainer->Left();
  in.containerWidth = cGameContainer->Width();
  in.containerHeight = cGameContainer->Height();
  in.pieceTop = cCurrentPiece->Top();
  in.paneWidth = cGameLevelPane->Width();
  BoardLayoutResult r = ComputeBoardLayout(in);
  cGameBoard->SetWidth(r.boardSide);
  cGameBoard->SetHeight(r.boardSide);
  cCurrentPiece->SetWidth(r.pieceSide);
  cCurrentPiece->SetHeight(r.pieceSide);
  cCurrentPiece->SetLeft(r.pieceLeft);
  cGameBoard->SetLeft(cCurrentPiece->Left() + cCurrentPiece->Width() + 20);
  cGameLevelPane->SetTop(cCurrentPiece->Top() + cCurrentPiece->Height() + 6);
  cGameLevelPane->SetLeft(r.paneLeft);
}

void winGame::BuildBackdrops() {
  std::vector<int32_t> beam =
      BeamPolygon(cGameContainer->Left(), cGameContainer->Top(), cCurrentPiece->Left(), cCurrentPiece->Top(),
                  cCurrentPiece->Width(), cGameBoard->Left(), cGameBoard->Top(), cGameBoard->Width());
  // A window larger than every screen gets backdrops of the largest screen's
  // size, drawn stretched.
  const PictureLimits::Size size = PictureLimits::FitScreens(Width(), Height(), RetinaMultiple());
  bool sameSize = pBack && pBack->Width() == size.width && pBack->Height() == size.height;
  // The beam also follows a new layout at an unchanged size (the first
  // layout of the start-up step, the board sized for a restored window).
  if (sameSize && pBackGameHighlight && beam == lastBeam_) return;
  lastBeam_ = beam;
  // The old backdrops go before the new ones are made: at full screen each
  // is a picture of the whole screen, and a resize otherwise holds both
  // generations at once.
  pBackGameHighlight.reset();
  if (!sameSize) {
    pBack.reset();
    std::vector<fw::Color> colours{0x000000, 0x000000, 0x333333};
    pBack = ImagePlayEffectsLibrary::Gradient(size.width, size.height, 1, colours, 50, 0);
  }
  pBackGameHighlight = fw::Picture::Create(size.width, size.height);
  if (!pBackGameHighlight) return;
  if (size.width != Width() || size.height != Height()) {
    const double fx = double(size.width) / std::max(1, Width()), fy = double(size.height) / std::max(1, Height());
    for (size_t i = 0; i + 1 < beam.size(); i += 2) {
      beam[i] = fw::Int(beam[i] * fx);
      beam[i + 1] = fw::Int(beam[i + 1] * fy);
    }
  }
  fw::Picture* mask = pBackGameHighlight->Mask(true);
  fw::Graphics& g = mask->GetGraphics();
  g.ForeColor = 0xFFFFFF;  // transparent
  g.FillRect(0, 0, mask->Width(), mask->Height());
  g.ForeColor = kBeamMaskGrey;
  g.FillPolygon(std::vector<int>(beam.begin(), beam.end()));
}

void winGame::Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>&) {
  if (!pBackGameHighlight) return;
  if (pBack) g.DrawPicture(pBack, 0, 0, g.Width(), g.Height(), 0, 0, pBack->Width(), pBack->Height());
  // The beam goes with the game area; the backdrop stays also when the game
  // area lies beyond the left edge (the level browser shown in a window made
  // narrower meanwhile), so no black shows behind the browser.
  const int32_t hw = pBackGameHighlight->Width(), hh = pBackGameHighlight->Height();
  // Stretched only when made for a window larger than the screens.
  const bool stretched = (hw != Width() || hh != Height()) &&
                         PictureLimits::FitScreens(Width(), Height(), RetinaMultiple()) == PictureLimits::Size{hw, hh};
  if (cGameContainer->Left() + (stretched ? Width() : hw) > 2) {
    if (stretched)
      g.DrawPicture(pBackGameHighlight, cGameContainer->Left(), cGameContainer->Top(), Width(), Height(), 0, 0, hw, hh);
    else
      g.DrawPicture(pBackGameHighlight, cGameContainer->Left(), cGameContainer->Top());
  }
}

void winGame::Event_Resizing() {
  bResizing = true;
  PlaceLevelListPanels();
  AlignBoard();
  BuildBackdrops();
  UpdateLevelsScrollbar();
}

void winGame::Event_Resized() {
  bResizing = tmrWindowResize->Mode() != 0;
  PlaceLevelListPanels();
  AlignBoard();
  BuildBackdrops();
  UpdateLevelsScrollbar();
  if (!bResizing) {
    tmrAnimDone->SetMode(1);
    tmrDisableFastRender->SetMode(1);
  }
}

void winGame::tmrAnimDone_Action() {
  bAnimating = false;
  if (listSlideEnding_) ReportEndWhenShown(listSlideEnding_);
  listSlideEnding_ = nullptr;
  // An animation (a slide of the level list, a resize) has ended: the
  // pictures it made and dropped go back to the system.
  fw::Picture::ReturnFreedMemory();
  SettleFullScreenRequest();
  if (cLevelsContainer->Visible()) {
    if (tmrUpdateLevelPreview->Mode() != 2) tmrUpdateLevelPreview->SetMode(2);
    UpdateLevelsScrollbar();
  }
  if (cGameContainer->Visible()) tmrDisableFastRender->SetMode(2);
}

void winGame::tmrDisableFastRender_Action() {
  // While another animation draws its own frames (a slide-in or a fade that
  // began after the settle step was armed), a full repaint would put the
  // finished board over them: wait for its end, firing again meanwhile.
  if (DoingAnimation()) {
    if (tmrDisableFastRender->Mode() != 2) tmrDisableFastRender->SetMode(2);
    return;
  }
  SettleFullScreenRequest();
  if (tmrWindowResize->Mode() != 0 || tmrKeyboardScroller->Mode() != 0 || tmrMouseMove->Mode() != 0 ||
      tmrMouseWheel->Mode() != 0) {
    return;
  }
  if (pBoardPuzzle) {
    pBoardPuzzle->SetNoHighRes(false);
    if (!isGamePaused() && !cInstructions->Visible() && !cLevelListContainer->Visible()) Refresh(true);
  }
  tmrDisableFastRender->SetMode(0);
  // The moves have settled: the pictures of their renders at every
  // resolution go back to the system.
  fw::Picture::ReturnFreedMemory();
  ReportEndWhenShown("fast-render");
}

void winGame::tmrWindowResize_Action() {
  GrowHandleResizeStep();
  if (!fw::System::MouseDown()) {
    bResizing = false;
    tmrWindowResize->SetMode(0);
    tmrAnimDone->SetMode(1);
    tmrDisableFastRender->SetMode(2);
  }
}
