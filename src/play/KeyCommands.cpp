// The keyboard commands of the game window. Keys held with Ctrl, Alt or
// Super never come here: the framework gives them to the menus.
#include "app/GameWindow.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "framework/ui/System.h"
#include "play/KeyTable.h"

bool winGame::Event_KeyDown(const std::string& key) {
  using KeyTable::Command;
  // Every key joins the buffer before classification, so KeyTable can match on what came before;
  // the state snapshot below decides which command the key becomes.
  sKeyDownBuffer = KeyTable::AppendToBuffer(sKeyDownBuffer, key);

  KeyTable::State state;
  state.animating = DoingAnimation();
  state.instructionsShown = cInstructions->Visible();
  state.levelListShown = cLevelsContainer->Visible();
  state.solved = IsPuzzleSolved();
  const Command command = KeyTable::Classify(state, key, sKeyDownBuffer);

  switch (command) {
    case Command::Ignore:
    case Command::Swallow:
    case Command::SolvedBoard:
    case Command::None:
      break;
    case Command::CloseInstructions:
      ToggleInstructions(fw::Keyboard::AsyncShiftKey());
      break;
    case Command::CloseLevelList:
      if (cLevelsContainer->Visible()) ToggleLevelList();
      break;
    case Command::ToggleLevelList:
      // These keys act through the buttons' Push, as a click on them would.
      btnLevelList->Push(false);
      break;
    case Command::ShowInstructions:
      btnInfo->Push(false);
      break;
    case Command::ToggleDebug:
      ShowDebug();
      break;
    case Command::Pause:
      // The info line is brought up to date before the pause.
      UpdateInfo();
      if (btnPause->Enabled()) btnPause->Push(false);
      break;
    case Command::NewPuzzle:
      btnNew->Push(false);
      break;
    case Command::Hint:
      if (btnHint->Enabled()) btnHint->Push(false);
      break;
    case Command::CopyBoard:
      // A copy, so that the clipboard keeps this picture while the board
      // renders on into its own.
      if (pBoardPuzzle) {
        // A failed copy leaves the clipboard untouched.
        if (fw::PicturePtr picture = ImagePlayUtilityLibrary::CopyPicture(pBoardPuzzle->Image())) {
          fw::Clipboard clipboard;
          clipboard.SetPicture(picture);
          clipboard.Close();
        }
      }
      break;
    case Command::Space:
      // Space on a solved board starts a new puzzle; otherwise it starts the clock and turns the
      // hue under a cross-fade, like a click on the board.
      if (IsPuzzleSolved()) {
        NewPuzzle(false, "");
      } else if (pBoardPuzzle) {
        NeedClockStart();
        CrossFadeSetup();
        pBoardPuzzle->RotateHue();
        DrawGameBoard(nullptr, true);
        CrossFadeAnimate();
        CheckForSolved();
      }
      break;
    case Command::Arrow: {
      int dx = 0, dy = 0;
      KeyTable::ArrowStep(key, dx, dy);
      // Steps gather, saturated, until tmrKeyboardScroller applies and clears them, so held keys
      // cannot overflow the queue.
      iKeyboardScrollerX = fw::SaturateInt32(static_cast<int64_t>(iKeyboardScrollerX) + dx);
      iKeyboardScrollerY = fw::SaturateInt32(static_cast<int64_t>(iKeyboardScrollerY) + dy);
      // The clock and the timer start only when the scroller is not already running in mode 2.
      if (tmrKeyboardScroller->Mode() != 2) {
        NeedClockStart();
        tmrKeyboardScroller->SetMode(2);
      }
      break;
    }
  }
  return KeyTable::Handled(command);
}
