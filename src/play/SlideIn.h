// The arithmetic of the board's two transitions, the slide-in of a new
// puzzle and the cross-fade, as numbers that tests can pin.
#pragma once

#include <cstdint>

#include "framework/Core.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"

namespace SlideIn {

// The slide-in lasts 15 ticks, 60 while Shift is held when it starts.
inline constexpr int32_t kDurationTicks = 15;
inline constexpr int32_t kSlowDurationTicks = 60;
int32_t Duration(bool shiftDown);

// How much of the old picture is still on the canvas: (end - now) / duration,
// 0 at or after the end (the last frame), never above 1.
double Progress(int32_t endTick, int32_t now, int32_t duration);

// Left edge of the new picture on a canvas of the given width; the old one
// lies one width further left.
int32_t NewPictureLeft(int32_t width, double progress);

// One frame on a canvas: the old picture pushed out to the left, the new one
// coming in from the right, each scaled to the canvas, then the outline.
void DrawFrame(fw::Graphics& g, const fw::PicturePtr& oldPicture, const fw::PicturePtr& newPicture, double progress,
               fw::Color outline);

}  // namespace SlideIn

namespace CrossFade {

// A cross-fade lasts 15 ticks whatever the frame rate.
inline constexpr int32_t kDurationTicks = 15;

// (t0 - now + 15) / 15, 0 at or after the end (the last frame), never above 1.
double Progress(int32_t startTick, int32_t now);

// Grey of the new board's mask for a progress: 255 hides it, 0 shows it
// fully.
int32_t MaskGrey(double progress);

// One frame on the board canvas: the old look, and over it the new look
// through a mask of one grey (the same as drawing it at the opacity
// (255 - grey) / 255), both scaled to the canvas.
void DrawFrame(fw::Graphics& g, const fw::PicturePtr& oldLook, const fw::PicturePtr& newLook, double progress);

}  // namespace CrossFade
