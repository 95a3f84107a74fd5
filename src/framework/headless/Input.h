// Test helpers: the user's hands on a window under the headless backend.
// Positions are window coordinates; each helper also moves the backend's
// pointer (and button state) so that System.MouseX/MouseDown agree.
#pragma once

#include <string>

#include "framework/ui/System.h"
#include "framework/ui/Window.h"

namespace fw::headless {

// A press; presses within 30 ticks and 4 points of the last release make a
// double click.
void SendMouseDown(Window& w, int x, int y);
void SendMouseMove(Window& w, int x, int y);  // a drag while the button is down
void SendMouseUp(Window& w, int x, int y);
// Press and release at one point.
void SendClick(Window& w, int x, int y);
void SendDoubleClick(Window& w, int x, int y);
// Press at (x1, y1), drag through `steps` moves to (x2, y2), release there.
void SendDrag(Window& w, int x1, int y1, int x2, int y2, int steps = 4);
// Whole steps, positive = down / right. Returns whether something used it.
bool SendWheel(Window& w, int x, int y, int deltaX, int deltaY);
// A key as the framework hands it ("a", "\r", "\x1C" for left arrow...).
// With Ctrl, Alt or Super held the key goes to the menus instead; returns
// whether anything handled it.
bool SendKey(Window& w, const std::string& key, Modifiers mods = {});
// The user drags the window's size: Resizing for each step, then Resized.
// Sizes are kept within the window's minimum and maximum.
void UserResize(Window& w, int width, int height, int steps = 1);
// The user opens the menu bar and chooses an item by name: the menus apply
// their enabling rule as they open, and a greyed item cannot be chosen.
// Returns whether the item's command was handled.
bool ChooseMenuItem(const std::string& name);
// The window's close box.
void ClickCloseBox(Window& w);
// The user switches to another application (the active window deactivates,
// then the application) and back to this window.
void SwitchAway();
void SwitchBack(Window& w);

}  // namespace fw::headless
