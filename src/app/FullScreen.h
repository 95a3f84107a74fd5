// Arithmetic of the game's own full screen: the menu bar's reveal band
// and one step of a grow-handle resize.
#pragma once

#include <cstdint>

// True when a pointer at (x, y) in a window of width x height lies in the
// band at the window's edges that reveals the menu bar.
bool InMenuBarRevealBand(int32_t x, int32_t y, int32_t width, int32_t height);

struct GrowStepInput {
  int32_t pointerX = 0, pointerY = 0;          // global pointer
  int32_t offsetX = 0, offsetY = 0;            // press to the handle's right and bottom edges
  int32_t left = 0, top = 0;                   // the window's content origin
  int32_t minWidth = 0, minHeight = 0;
  int32_t availRight = 0, availBottom = 0;     // the screen's usable area's right and bottom edges
};

struct GrowStepSize {
  int32_t width = 0, height = 0;
};

// The window's size after one resize step: the corner follows the pointer,
// at least the minimum size, never past the usable area (which wins).
GrowStepSize GrowHandleStep(const GrowStepInput& in);
