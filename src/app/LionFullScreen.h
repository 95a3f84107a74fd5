// The desktop's own full screen for the game window: whether the system has
// it, and the operations on a window. Each operation ends silently when the
// toolkit fails inside it.
#pragma once

#include <functional>
#include <optional>

#include "framework/ui/Window.h"

namespace modOSXLion {

// True here: the window manager offers full screen. Tests can set the
// answer to False to take the older road (nothing restores the default).
bool IsLion();
void SetIsLionForTesting(std::optional<bool> answer);

// Presentation options and collection behaviours: accepted for the callers' sake;
// the window manager decides on panels and spaces, so they have no effect.
void SetPresentationOptions(int options);
void SetCollectionBehavior(fw::Window& window, int behavior);

// Enters the desktop's full screen, or leaves it.
void ToggleFullScreen(fw::Window& window);
// The callback hears each step of a full-screen change of the window.
void NSWindowDelegate_AddObserver(fw::Window& window, std::function<void(fw::FullScreenTransition)> callback);
void NSWindowDelegate_RemoveObserver(fw::Window& window);

}  // namespace modOSXLion
