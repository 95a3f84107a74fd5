// The desktop's own full screen for the game window: whether the window
// manager offers it, and the operations on a window. Each operation ends
// silently when the toolkit fails inside it.
#pragma once

#include <functional>
#include <optional>

#include "framework/ui/Window.h"

namespace DesktopFullScreen {

// True here: the window manager offers full screen. Tests can set the
// answer to False to take the game's own full screen instead (the window
// grown over the screen; nothing restores the default).
bool Offered();
void SetOfferedForTesting(std::optional<bool> answer);

// Enters the desktop's full screen, or leaves it.
void Toggle(fw::Window& window);
// The callback hears each step of a full-screen change of the window.
void Observe(fw::Window& window, std::function<void(fw::FullScreenTransition)> callback);
void StopObserving(fw::Window& window);

}  // namespace DesktopFullScreen
