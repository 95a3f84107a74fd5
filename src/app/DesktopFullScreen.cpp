/*
 * Wraps the game window's native full screen: a test override and thin calls on the window. Toggle
 * and Observe swallow any std::exception the window raises, leaving its state as it was.
 */
#include "app/DesktopFullScreen.h"

#include <exception>

namespace DesktopFullScreen {

namespace {
// Stays empty unless a test sets it, and Offered then answers true.
std::optional<bool> offeredOverride;
}

bool Offered() { return offeredOverride.value_or(true); }
void SetOfferedForTesting(std::optional<bool> answer) { offeredOverride = answer; }

void Toggle(fw::Window& window) {
  try {
    window.ToggleNativeFullScreen();
  } catch (const std::exception&) {
    // The window stays as it is.
  }
}

void Observe(fw::Window& window, std::function<void(fw::FullScreenTransition)> callback) {
  try {
    window.FullScreenObserver = std::move(callback);
  } catch (const std::exception&) {
  }
}

void StopObserving(fw::Window& window) { window.FullScreenObserver = nullptr; }

}  // namespace DesktopFullScreen
