// The arithmetic of the board's two transitions, the slide-in of a new
// puzzle and the cross-fade, as numbers that tests can pin.
#pragma once

#include <cstdint>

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

}  // namespace SlideIn

namespace CrossFade {

// A cross-fade lasts 15 ticks whatever the frame rate.
inline constexpr int32_t kDurationTicks = 15;

// (t0 - now + 15) / 15, 0 at or after the end (the last frame), never above 1.
double Progress(int32_t startTick, int32_t now);

// Grey of the new board's mask for a progress: 255 hides it, 0 shows it
// fully.
int32_t MaskGrey(double progress);

}  // namespace CrossFade
