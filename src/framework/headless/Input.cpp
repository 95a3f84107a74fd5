/*
 * Simulates the user's hands on a window under the headless backend. Each helper first moves the
 * backend's pointer to screen coordinates and sets the button or modifier state. It then calls the
 * window's or application's Dispatch entry points directly. Presses share the backend's
 * LastPressState, so click counts carry across helper calls and depend on the manual clock.
 * Current() aborts unless the headless backend is the installed one.
 */
#include "framework/headless/Input.h"

#include <algorithm>
#include <cstdlib>

#include "framework/Clock.h"
#include "framework/headless/HeadlessBackend.h"
#include "framework/ui/Application.h"

namespace fw::headless {
namespace {

// Presses closer than this in time and space count as one double click.
constexpr int64_t kDoubleClickMicroseconds = 500000;  // 30 ticks
constexpr int kDoubleClickDistance = 4;

// Window points become screen points by adding the window's origin: a window at (100, 50) and
// point (10, 20) put the pointer at (110, 70).
void PointAt(Window& w, int x, int y) { Current().SetPointer(w.Left() + x, w.Top() + y); }

}  // namespace

void SendMouseDown(Window& w, int x, int y) {
  HeadlessBackend& b = Current();
  PointAt(w, x, y);
  b.SetButtonDown(true);
  auto& last = b.LastPressState;
  int64_t now = Microseconds();
  // The time is measured from the previous press; the clock does not move between calls unless the
  // test advances it. Example: a press at (10, 10), then one at (13, 12) 400000 µs later in the
  // same window, makes clicks 2.
  bool again = last.window == &w && now - last.time <= kDoubleClickMicroseconds &&
               std::abs(x - last.x) <= kDoubleClickDistance && std::abs(y - last.y) <= kDoubleClickDistance;
  // A third press starts a triple click; the one after it starts afresh.
  last.clicks = again && last.clicks < 3 ? last.clicks + 1 : 1;
  // Recorded on every press, including one that restarts the count, so the next press compares
  // against this one.
  last.window = &w;
  last.time = now;
  last.x = x;
  last.y = y;
  w.DispatchMouseDown(x, y, last.clicks);
}

void SendMouseMove(Window& w, int x, int y) {
  PointAt(w, x, y);
  w.DispatchMouseMove(x, y);
}

void SendMouseUp(Window& w, int x, int y) {
  PointAt(w, x, y);
  Current().SetButtonDown(false);
  w.DispatchMouseUp(x, y);
}

void SendClick(Window& w, int x, int y) {
  SendMouseDown(w, x, y);
  SendMouseUp(w, x, y);
}

void SendDoubleClick(Window& w, int x, int y) {
  // Clearing the window makes the first click count 1 whatever came before, so the pair always
  // yields counts 1 and 2.
  Current().LastPressState.window = nullptr;
  SendClick(w, x, y);
  SendClick(w, x, y);
}

void SendDrag(Window& w, int x1, int y1, int x2, int y2, int steps) {
  // A step count below 1 becomes 1, which also keeps the division below from dividing by zero.
  steps = std::max(1, steps);
  SendMouseDown(w, x1, y1);
  // Integer steps: from x 0 to 10 in 4 steps the moves go to 2, 5, 7 and 10, so the last move
  // lands on the end point.
  for (int i = 1; i <= steps; ++i) SendMouseMove(w, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
  SendMouseUp(w, x2, y2);
}

bool SendWheel(Window& w, int x, int y, int deltaX, int deltaY) {
  PointAt(w, x, y);
  return w.DispatchMouseWheel(x, y, deltaX, deltaY);
}

bool SendKey(Window& w, const std::string& key, Modifiers mods) {
  HeadlessBackend& b = Current();
  // The modifiers are held only while the key is handled, so handlers that read ModifierKeys see
  // them; the earlier state is put back afterwards.
  Modifiers before = b.CurrentModifiers();
  b.SetModifiers(mods);
  bool handled;
  // Shift alone does not divert the key, so it still reaches the window.
  if (mods.Ctrl || mods.Alt || mods.Super) {
    Application* app = Application::Current();
    // With no application object the key counts as unhandled.
    handled = app && app->HandleShortcut(key, mods);
  } else {
    handled = w.DispatchKeyDown(key);
  }
  b.SetModifiers(before);
  return handled;
}

void UserResize(Window& w, int width, int height, int steps) {
  // The upper bound is raised to the minimum when the maximum is smaller, because std::clamp needs
  // its low bound not above its high one; min 200, max 100 gives exactly 200.
  width = std::clamp(width, w.MinWidth(), std::max(w.MinWidth(), w.MaxWidth()));
  height = std::clamp(height, w.MinHeight(), std::max(w.MinHeight(), w.MaxHeight()));
  steps = std::max(1, steps);
  int w0 = w.Width(), h0 = w.Height();
  for (int i = 1; i <= steps; ++i) w.DispatchResizing(w0 + (width - w0) * i / steps, h0 + (height - h0) * i / steps);
  w.DispatchResized(width, height);
}

bool ChooseMenuItem(const std::string& name) {
  Application* app = Application::Current();
  if (!app) return false;
  // Enabling first makes the greyed state match the current frontmost window; a name not found in
  // any menu still goes to HandleMenuItem.
  app->EnableMenuItems();
  if (const MenuItem* item = app->FindMenuItem(name); item && !item->Enabled) return false;
  return app->HandleMenuItem(name);
}

void ClickCloseBox(Window& w) { w.DispatchCloseRequest(); }

void SwitchAway() {
  Application* app = Application::Current();
  // Every window that reports itself active is deactivated before the application.
  if (app)
    for (int i = 0; i < app->WindowCount(); ++i)
      if (app->WindowAt(i)->IsActive()) app->WindowAt(i)->DispatchActivate(false);
  if (app) app->DispatchActivate(false);
}

// The reverse order of SwitchAway: the application activates before the window.
void SwitchBack(Window& w) {
  if (Application* app = Application::Current()) app->DispatchActivate(true);
  w.DispatchActivate(true);
}

}  // namespace fw::headless
