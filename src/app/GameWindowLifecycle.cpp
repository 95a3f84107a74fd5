// The game window's life: the one instance, opening, the start-up step,
// closing, and the window events that belong to neither play nor browser.
#include "app/App.h"
#include "app/GameWindow.h"
#include "app/DesktopFullScreen.h"
#include "app/ResourceItems.h"
#include "app/WindowBoundsAdapter.h"
#include "effects/PictureLimits.h"
#include "framework/ui/Application.h"
#include "framework/ui/Dialogs.h"
#include "records/MyWindowManager.h"
#include "records/Preferences.h"

namespace {
std::unique_ptr<winGame> instance;
}

winGame& winGame::Get() {
  if (!instance) instance = std::make_unique<winGame>();
  return *instance;
}

winGame* winGame::Existing() { return instance.get(); }

void winGame::Destroy() { instance.reset(); }

winGame::winGame() = default;
winGame::~winGame() = default;

void winGame::Event_Open() {
  boundsAdapter_ = std::make_unique<FrameworkBoundsWindow>(*this);
  MyWindowManager::GetBounds(boundsAdapter_.get(), "game", false);
  gameBoard_RetinaMultiple = 1;
  if (DesktopFullScreen::Offered()) DesktopFullScreen::Observe(*this, &winGame::FullScreenStep);
  BuildBackdrops();
  cGameTypeShuffle->SetIsSelected(Preferences::GameMode == "shuffle");
  cGameTypeLevels->SetIsSelected(!cGameTypeShuffle->IsSelected());
  tmrStartupSetup->SetMode(1);
  SetFocus();
}

void winGame::tmrStartupSetup_Action() {
  if (IsClosed()) return;
  if (Preferences::Fullscreen) {
    if (DesktopFullScreen::Offered()) {
      DesktopFullScreen::Toggle(*this);
    } else {
      SetFullscreen(true);
    }
  }

  auto board = std::make_unique<PuzzleObject>();
  board->DynamicResolution = true;
  board->UseCaching = true;
  int32_t side = std::max(Preferences::RenderResolution, Preferences::kMinBoardResolution);
  board->SetWidth(side);
  board->SetHeight(side);
  board->LargestSide = PictureLimits::LargestSquare(RetinaMultiple());
  board->LastLowRes = Preferences::LastLowRes;
  pBoardPuzzle = std::move(board);

  auto piece = std::make_unique<PuzzleObject>();
  piece->SetWidth(400);
  piece->SetHeight(400);
  piece->LargestSide = pBoardPuzzle->LargestSide;
  pPiecePuzzle = std::move(piece);
  startupDone_ = true;

  AlignBoard();
  BuildBackdrops();
  NewButton_Reset();
  NewPuzzle(true, "");
  btnNew->SetFocus();

  if (Preferences::RunCount > 3 && !Preferences::ShownReviewDialog) {
    Preferences::ShownReviewDialog = true;
    // Handed to the background writer before the prompt shows, so that it
    // is saved whatever the player does with it; a write that waits for
    // another game's lock beside the file never holds up the window.
    if (App* app = GetApp()) app->SaveProgressSoon();
    fw::MessageDialog d;
    d.Message = "Thank you for playing Tessora!\n\nPlease take a moment to let others know how you like it.";
    d.Explanation = "You won't see this message again. You can share later via the Help menu at any time.  Thank you!";
    d.ActionButton.Caption = "Share on Facebook";
    d.CancelButton.Visible = true;
    if (d.ShowModalWithin(*this) == &d.ActionButton) {
      if (App* app = GetApp()) app->ShareOnFacebook();
    }
    // A quit asked for while the prompt was shown has closed the window.
    if (IsClosed()) return;
  }

  if (SoundPtr s = FlipPiece()) s->Clone();
  if (SoundPtr s = LevelUp()) s->Clone();

  tmrStartupHideInstructions->SetPeriod(Preferences::FirstRun ? 10000 : 1000);
  tmrStartupHideInstructions->SetMode(1);
}

void winGame::Event_Close() {
  DesktopFullScreen::StopObserving(*this);
  // Nothing of the game is stored when the start-up step never ran: the
  // stored game and render resolution stay as they were.
  if (pBoardPuzzle) {
    Preferences::RenderResolution = pBoardPuzzle->Width();
    Preferences::LastLowRes = pBoardPuzzle->LastLowRes;
  }
  if (!boundsAdapter_) boundsAdapter_ = std::make_unique<FrameworkBoundsWindow>(*this);
  if (DesktopFullScreen::Offered()) {
    if (Preferences::Fullscreen) {
      DesktopFullScreen::Toggle(*this);
    } else {
      MyWindowManager::StoreBounds(boundsAdapter_.get(), "game");
    }
  } else if (!FullScreen()) {
    MyWindowManager::StoreBounds(boundsAdapter_.get(), "game");
  }
  if (pBoardPuzzle && pPiecePuzzle) SaveState();
  // The window leaves the screen before the write, which may wait for
  // another game's lock; what the write ends with is told after it.
  if (App* app = GetApp()) app->SaveProgressForQuit();
  if (fw::Application* app = fw::Application::Current()) app->Quit(0);
}

void winGame::Event_Activate() {}

void winGame::Event_Deactivate() {
  if (tmrGameClock->Mode() != 0) btnPause->Push(false);
}

bool winGame::Event_MouseDown(int, int) {
  SetFocus();
  return false;
}

void winGame::Event_MouseMove(int, int) {
  if (FullScreen() && tmrFullscreenMouseMove->Mode() != 1) tmrFullscreenMouseMove->SetMode(1);
}
