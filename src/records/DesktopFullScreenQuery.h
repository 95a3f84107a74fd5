// The native full-screen query as the window-bounds keeper asks it. The
// answer comes from the window itself (BoundsWindow::IsNativeFullScreen); a
// missing window, or one whose query fails, counts as not full screen.
#pragma once

#include "records/BoundsWindow.h"

namespace DesktopFullScreen {

bool IsFullScreen(const BoundsWindow* window);

}  // namespace DesktopFullScreen
