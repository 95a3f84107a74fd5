// Arithmetic of the window's overlays: the instructions zoom and the fit of
// the instructions picture, the title's version text, the volume slider's
// pointer-to-volume rule and the sound button's icon steps.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ui/Geometry.h"

// ---- Instructions zoom ----

// One pass of the zoom: how far the overlay has grown (0 = the info button's
// rectangle, 1 = the whole window) and whether this pass is the last.
struct ZoomStep {
  double progress = 0;
  bool last = false;
};

// The pass at tick `now` of a zoom of `duration` ticks that ends at tick
// `endTick`. Opening grows from 0 to 1, closing shrinks from 1 to 0; the
// pass that reaches the end is the last and lands exactly on it.
ZoomStep InstructionsZoomStep(bool opening, int32_t endTick, int32_t now, int32_t duration);

// The overlay's rectangle in window coordinates at a progress between the
// button's rectangle and the window's (whose own rectangle starts at 0, 0).
fw::Rect InstructionsZoomRect(double progress, int32_t windowWidth, int32_t windowHeight, const fw::Rect& button);

// The zoom lasts 20 ticks, 120 when slowed down with Shift.
inline constexpr int32_t kInstructionsZoomTicks = 20;
inline constexpr int32_t kInstructionsZoomSlowTicks = 120;

// Where the instructions picture goes on a canvas of the given size (points):
// scaled to the canvas's height, or to its width less a 10-point margin,
// whichever is smaller, centred horizontally and resting on the bottom edge.
struct InstructionsFit {
  int32_t left = 0;    // x of the picture
  int32_t top = 0;     // y of the picture (black above it)
  int32_t width = 0;   // drawn size
  int32_t height = 0;
};
InstructionsFit FitInstructions(int32_t canvasWidth, int32_t canvasHeight, int32_t pictureWidth, int32_t pictureHeight);

// The version lettered after the name: one blank, major.minor, and .bug only
// when the bug number is above 0.
std::string InstructionsVersionText(int32_t major, int32_t minor, int32_t bug);

// ---- Sound slider ----

// The volume (0 to 100) for a slider x: its share of the slider's width.
int32_t SoundVolumeFromX(int32_t x, int32_t sliderWidth);

// The sound button's three icon steps.
enum class VolumeIcon { Off, Low, High };
// Off at 0, Low from 1 to 50, High from 51.
VolumeIcon VolumeIconFor(int32_t volume);

// The width of the white part of the volume wedge of the given width.
int32_t SoundWedgeFill(int32_t width, int32_t volume);
