/*
 * Adapts the framework's screens and the current application's windows to the ScreenList and
 * WindowList interfaces that MyWindowManager reads. InstallWindowBoundsAdapters creates one list
 * of each kind on its first call and hands them to the manager. RemoveWindowBoundsAdapters
 * withdraws them from the manager before destroying them. Each window gets a
 * FrameworkBoundsWindow, which is cached by window pointer.
 */
#include "app/WindowBoundsAdapter.h"

#include "framework/ui/Application.h"
#include "framework/ui/System.h"
#include "records/MyWindowManager.h"

int32_t FrameworkScreens::ScreenCount() const { return fw::ScreenCount(); }

ScreenRect FrameworkScreens::Screen(int32_t index) const {
  fw::ScreenInfo s = fw::Screen(index);
  return ScreenRect{s.Left, s.Top, s.Width, s.Height};
}

ScreenRect FrameworkScreens::AvailableScreen(int32_t index) const {
  fw::ScreenInfo s = fw::Screen(index);
  // Uses the Available fields rather than the full bounds that Screen returns.
  return ScreenRect{s.AvailableLeft, s.AvailableTop, s.AvailableWidth, s.AvailableHeight};
}

int32_t FrameworkWindows::WindowCount() const {
  fw::Application* app = fw::Application::Current();
  return app ? app->WindowCount() : 0;
}

BoundsWindow* FrameworkWindows::Window(int32_t index) const {
  fw::Application* app = fw::Application::Current();
  fw::Window* w = app ? app->WindowAt(index) : nullptr;
  if (w == nullptr) return nullptr;
  // Each window pointer gets one adapter, made on its first request and then reused, so later
  // calls return the same BoundsWindow. No entry is removed here.
  auto& slot = adapters_[w];
  if (!slot) slot = std::make_unique<FrameworkBoundsWindow>(*w);
  return slot.get();
}

namespace {
std::unique_ptr<FrameworkScreens> screens;
std::unique_ptr<FrameworkWindows> windows;
}  // namespace

void InstallWindowBoundsAdapters() {
  if (!screens) screens = std::make_unique<FrameworkScreens>();
  if (!windows) windows = std::make_unique<FrameworkWindows>();
  MyWindowManager::SetScreens(screens.get());
  MyWindowManager::SetWindows(windows.get());
}

void RemoveWindowBoundsAdapters() {
  // The manager lets go of both lists first, so it holds no pointer to the objects destroyed
  // below.
  MyWindowManager::SetScreens(nullptr);
  MyWindowManager::SetWindows(nullptr);
  windows.reset();
  screens.reset();
}
