// Drawings spread over the worker pool by bands of rows: every band draws
// the whole drawing through a context of its own clipped to its rows, so
// the picture gets exactly the pixels of one drawing over all of it.
// Internal to src/effects.
#pragma once

#include <functional>

#include "framework/Graphics.h"
#include "framework/Picture.h"

namespace effects_internal {

// draw(g, first, end) once per band of rows [first, end) of picture, the
// bands at once on the pool; with a single band (one thread, a small
// picture) draw gets the picture's own context and all rows. draw sets the
// state it relies on, only draws, and may run on several threads at once;
// it may leave out shapes that surely touch no row of its band.
using BandDrawing = std::function<void(fw::Graphics& g, int first, int end)>;
void DrawInBands(fw::Picture& picture, const BandDrawing& draw);

// The whole of source stretched over the whole of target, as
// target.GetGraphics().DrawPicture(&source, 0, 0, w, h, 0, 0, sw, sh) draws
// it; in bands on the pool when source has no mask and each side stretches
// by a power of two (the layers' blurs halve and double).
void DrawStretchedInBands(fw::Picture& target, const fw::Picture& source);

}  // namespace effects_internal
