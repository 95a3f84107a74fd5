// Small helpers of the board-play tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "framework/ui/Timer.h"

// A timer of the test that runs a step from inside the window's loops.
struct StepTimer : fw::Timer {
  std::function<void()> step;
  void Event_Action() override {
    if (step) step();
  }
};

#include "app/GameWindow.h"
#include "framework/Picture.h"

// A started game made ready for hints: no overlay, no animation, not
// solved, both hints left.
inline winGame& ReadyForHints(winGame& w) {
  w.tmrStartupHideInstructions->SetMode(0);
  w.cInstructions->SetVisible(false);
  w.bAnimating = false;
  w.bIsPuzzleSolved = false;
  w.iMaxHints = 2;
  w.pBoardPuzzle->HintCount = 0;
  w.btnHint->SetEnabled(true);
  return w;
}

// The board as a headless drawing of it at the canvas's size (retina 1).
inline fw::PicturePtr BoardDrawing(winGame& w) {
  auto pic = fw::Picture::Create(w.cGameBoard->Width(), w.cGameBoard->Height());
  if (pic) w.DrawGameBoard(&pic->GetGraphics(), false);
  return pic;
}

// Whether the window's frame shows that drawing at the board's place (the
// two scaled drawings may differ by rounding: a few units per channel).
inline bool FrameShowsBoard(const fw::PicturePtr& frame, winGame& w) {
  auto board = BoardDrawing(w);
  if (!frame || !board) return false;
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 4) return false;
    return true;
  };
  for (int y = 0; y < board->Height(); y += 7)
    for (int x = 0; x < board->Width(); x += 7) {
      uint32_t f = frame->Surface().Pixel(w.cGameBoard->Left() + x, w.cGameBoard->Top() + y);
      uint32_t b = board->Surface().Pixel(x, y);
      if (!near(f, b)) {
        std::fprintf(stderr, "board differs at %d,%d: %06x vs %06x\n", x, y, f & 0xFFFFFF, b & 0xFFFFFF);
        return false;
      }
    }
  return true;
}
