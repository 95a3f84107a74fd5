// The largest picture worth making: no screen attached shows more. A window
// may be given any size (the window manager decides), so pictures made for
// its areas are bounded by the screens and drawn stretched beyond them;
// memory then stays bounded whatever the window's size.
#pragma once

#include <cstdint>

namespace PictureLimits {

struct Size {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Size&) const = default;
};

// The device pixels of the largest screen attached (the one with the most
// pixels): its width and height times the retina multiple (at least 1).
Size LargestScreen(int32_t retinaMultiple);

// width x height scaled down, proportions kept, to fit within limit; an
// area that fits is unchanged; never below 1 x 1. Sizes below 1 stay as
// they are (no picture is made of them anyway).
Size Fit(int32_t width, int32_t height, Size limit);
// The same, with the limit of the largest screen at retinaMultiple.
Size FitScreens(int32_t width, int32_t height, int32_t retinaMultiple);

// The side of the largest square picture the screens show.
int32_t LargestSquare(int32_t retinaMultiple);

}  // namespace PictureLimits
