/*
 * Forwards full-screen requests to the window's native toggle and observer slot, and swallows any
 * std::exception either throws. IsLion answers true unless a test has set an override, and the two
 * option setters do nothing.
 */
#include "app/LionFullScreen.h"

#include <exception>

namespace modOSXLion {

namespace {
std::optional<bool> isLionOverride;
}

// Passing std::nullopt to SetIsLionForTesting empties the override, so the answer is true again.
bool IsLion() { return isLionOverride.value_or(true); }
void SetIsLionForTesting(std::optional<bool> answer) { isLionOverride = answer; }

void SetPresentationOptions(int) {}
void SetCollectionBehavior(fw::Window&, int) {}

void ToggleFullScreen(fw::Window& window) {
  try {
    window.ToggleNativeFullScreen();
  } catch (const std::exception&) {
    // The window stays as it is.
  }
}

void NSWindowDelegate_AddObserver(fw::Window& window, std::function<void(fw::FullScreenTransition)> callback) {
  try {
    window.FullScreenObserver = std::move(callback);
  } catch (const std::exception&) {
  }
}

void NSWindowDelegate_RemoveObserver(fw::Window& window) { window.FullScreenObserver = nullptr; }

}  // namespace modOSXLion
