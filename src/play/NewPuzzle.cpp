// New puzzles and the slide-in.
#include <algorithm>

#include "app/GameWindow.h"
#include "app/ResourceItems.h"
#include "browser/GameSounds.h"
#include "effects/GlobalMethods.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "effects/PictureLimits.h"
#include "framework/Clock.h"
#include "framework/Core.h"
#include "framework/ui/Application.h"
#include "framework/ui/System.h"
#include "play/PuzzleCheck.h"
#include "play/SlideIn.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"

namespace {

// The smallest side of the board's picture.
constexpr int32_t kMinBoardSide = 400;
constexpr int32_t kHintsPerPuzzle = 2;

// A design that cannot be played becomes a random one.
void ReadPuzzleText(PuzzleObject& p, const std::string& text) {
  bool readable = PuzzleCheck::IsReadableText(text);
  if (readable) p.FromString(text);
  if (!readable || !PuzzleCheck::IsPlayableDesign(p)) p.NewGame();
}

}  // namespace

void winGame::NewPuzzle(bool startup, const std::string& puzzleTextArg) {
  if (!pBoardPuzzle || !pPiecePuzzle) return;
  // A copy: the deferred call passes sNewPuzzleData, which is emptied below.
  const std::string puzzleText = puzzleTextArg;
  // Asked for from inside a slide-in or a cross-fade (an event handled by
  // its loop): a second loop inside the first would leave the board with
  // one puzzle's pictures and another's values. It starts when the loop ends.
  if (animationLoops_ > 0) {
    newPuzzleDeferred_ = true;
    deferredPuzzleText_ = puzzleText;
    return;
  }

  LastLevelWonKey.clear();
  if (!sNextGameMode.empty()) {
    Preferences::GameMode = sNextGameMode;
    sNextGameMode.clear();
  }
  tmrMouseMove->SetMode(0);
  tmrMouseWheel->SetMode(0);
  tmrKeyboardScroller->SetMode(0);

  fw::PicturePtr oldBoard;
  fw::PicturePtr oldPiece;
  if (!startup) {
    const PictureLimits::Size size =
        PictureLimits::FitScreens(cGameBoard->Width(), cGameBoard->Height(), RetinaMultiple());
    oldBoard = fw::Picture::Create(size.width, size.height);
    if (oldBoard) DrawGameBoard(&oldBoard->GetGraphics(), false);
    oldPiece = ImagePlayUtilityLibrary::CopyPicture(pPiecePuzzle->Image());
  }

  tmrGameClock->SetMode(0);
  bool levelTile = cGameTypeLevels->IsSelected();
  cLevelIcon->SetVisible(levelTile);
  stLevel->SetVisible(levelTile);

  if (cLevelSelector->Visible()) {
    sNewPuzzleData = puzzleText;
    bNewPuzzleWhenScoreAnimDone = true;
    ToggleLevelList();
    return;
  }
  sNewPuzzleData.clear();
  bNewPuzzleWhenScoreAnimDone = false;
  cLevelSelector->HighlightNone();

  bool restored = startup && LoadState();
  // A damaged saved game gives way to a fresh puzzle.
  if (restored && (!PuzzleCheck::IsPlayableDesign(*pPiecePuzzle) || !PuzzleCheck::IsPlayableDesign(*pBoardPuzzle))) {
    restored = false;
  }

  btnPause->SetEnabled(true);
  SetPauseIcon(false);
  btnHint->SetEnabled(!(restored && pBoardPuzzle->HintCount >= kHintsPerPuzzle));
  stInfo->SetEnabled(true);
  stHints->SetEnabled(true);

  bool levelMode = fw::TextEquals(Preferences::GameMode, "level");
  if (!puzzleText.empty()) {
    ReadPuzzleText(*pPiecePuzzle, puzzleText);
    if (levelMode) Preferences::LastLevelKey = LevelManager::GetKey(pPiecePuzzle->ToString());
  } else if (!restored) {
    if (levelMode) {
      ReadPuzzleText(*pPiecePuzzle, LevelManager::PullNewLevel(Preferences::LastLevelKey, false));
    } else {
      ReadPuzzleText(*pPiecePuzzle,
                     LevelManager::PullNewLevel(LevelManager::GetKey(pBoardPuzzle->ToString()), bIsPuzzleSolved));
    }
  }
  stLevel->SetText(LevelManager::GetLevelTextFromKey(LevelManager::GetKey(pPiecePuzzle->ToString())));
  if (!restored) bIsPuzzleSolved = false;
  restoredGameUntested_ = restored && !bIsPuzzleSolved;
  LoadCreatePanel();

  if (!restored) {
    pPiecePuzzle->CreationDate = fw::Date::TotalSeconds();
    if (pBoardPuzzle->Width() < kMinBoardSide) {
      pBoardPuzzle->SetWidth(kMinBoardSide);
      pBoardPuzzle->SetHeight(kMinBoardSide);
    }
    pBoardPuzzle->SetNoHighRes(false);
    pBoardPuzzle->FromString(pPiecePuzzle->ToString());
    pBoardPuzzle->RandomizeInputs(0);
    pBoardPuzzle->InitialDistanceRequired =
        GlobalMethods::Distance(pBoardPuzzle->SlideHorizontal(), pBoardPuzzle->SlideVertical(),
                                pPiecePuzzle->SlideHorizontal(), pPiecePuzzle->SlideVertical());
  }

  iMaxHints = kHintsPerPuzzle;
  if (!restored) pBoardPuzzle->HintCount = 0;
  stHints->SetText(std::to_string(int64_t(iMaxHints) - pBoardPuzzle->HintCount));

  if (!restored) {
    pBoardPuzzle->DistanceTraveled = 0;
    pBoardPuzzle->GameTime = 0;
    pBoardPuzzle->GameTimeBlockStart = 0;
  }
  UpdateInfo();
  cGameBoard->SetMouseCursor(fw::Cursors::HandOpen);

  if (!startup) SlideInPuzzle(oldBoard, oldPiece);
  if (IsClosed()) return;

  cCurrentPiece->Refresh(false);
  DrawGameBoard(nullptr, false);
  iWinPhrase = 0;
  Refresh(true);
  if (!restored) NewButton_Reset();
  // The last puzzle's layers and the slide-in's pictures are gone.
  fw::Picture::ReturnFreedMemory();
  if (!startup) ReportEndWhenShown("slide-in");
}

void winGame::SlideInPuzzle(const fw::PicturePtr& oldBoard, const fw::PicturePtr& oldPiece) {
  if (cInstructions->Visible()) {
    ToggleInstructions(false);
    Refresh(true);
    UpdateNow();
  }
  bAnimating = true;
  BeginAnimationLoop();

  fw::PicturePtr newBoard = pBoardPuzzle->Image();
  fw::PicturePtr newPiece = pPiecePuzzle->Image();
  int32_t duration = SlideIn::Duration(fw::Keyboard::AsyncShiftKey());
  int32_t endTick = fw::Ticks() + duration;

  PlaySound(FlipPiece());

  for (;;) {
    double p = SlideIn::Progress(endTick, fw::Ticks(), duration);
    bool last = p <= 0;
    // Fresh contexts every frame: a resize handled by the last pass may
    // have replaced the window's surface.
    if (auto g = cGameBoard->Graphics()) SlideIn::DrawFrame(*g, oldBoard, newBoard, p, 0xFFFFFF);
    if (auto g = cCurrentPiece->Graphics()) SlideIn::DrawFrame(*g, oldPiece, newPiece, p, 0xBFBFBF);
    if (!PresentAnimationFrame() || last) break;
  }

  bAnimating = false;
  EndAnimationLoop();
}

void winGame::tmrNewPuzzle_Action() { NewPuzzle(false, sNewPuzzleData); }
