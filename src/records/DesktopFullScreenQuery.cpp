#include "records/DesktopFullScreenQuery.h"

#include <stdexcept>

namespace DesktopFullScreen {

bool IsFullScreen(const BoundsWindow* window) {
  if (window == nullptr) return false;
  try {
    return window->IsNativeFullScreen();
  } catch (const std::runtime_error&) {
    // A window whose native side is gone cannot be in full screen; anything
    // else is a real fault and goes on to the caller.
    return false;
  }
}

}  // namespace DesktopFullScreen
