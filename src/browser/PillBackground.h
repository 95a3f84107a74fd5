// The dark rounded pill behind the game-type selector and the sound slider:
// a lighter upper half over a darker lower half, rounded corners through
// the mask, and a black and a grey outline whose inner edges show.
#pragma once

#include <cstdint>

#include "framework/Picture.h"

// A new picture of width x height device pixels drawn at `multiple` device
// pixels per point (corners and outlines scale with it); nullptr when a side
// is below 1.
fw::PicturePtr BuildPillBackground(int32_t width, int32_t height, int32_t multiple);
