// Window rectangles remembered by name, kept on screen, and checked again
// when the screens change. The remembered rectangles travel in the
// preferences file as the window bounds string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/BoundsWindow.h"

namespace MyWindowManager {

// One entry per remembered window (parallel arrays, first match wins).
inline std::vector<std::string> sKey;
inline std::vector<int32_t> iLeft;
inline std::vector<int32_t> iTop;
inline std::vector<int32_t> iWidth;
inline std::vector<int32_t> iHeight;
// Each screen's available rectangle at the last display check.
inline std::vector<int32_t> iLastHeight;
inline std::vector<int32_t> iLastWidth;
inline std::vector<int32_t> iLastX;
inline std::vector<int32_t> iLastY;

// The screens and open windows of the running program (not owned). Without
// a screen list no window is moved.
void SetScreens(const ScreenList* screens);
void SetWindows(const WindowList* windows);

void StoreBounds(BoundsWindow* w, const std::string& name);
// The flag is accepted for the callers' sake and not read.
void GetBounds(BoundsWindow* w, const std::string& name, bool flag = false);

// "name left top width height" per window, joined with ",".
std::string WindowBoundsString();
// Appends the entries of a window bounds string; nothing is cleared or merged.
void WindowBoundsFromString(const std::string& s);

// Moves and shrinks the window into the available area of its screen,
// keeping 22 points free above it for the title bar.
void CheckWindowBounds(BoundsWindow* w);

// The screen sharing the largest area with the window (ties: the lower
// index; no overlap: 0); -1 for a missing window.
int32_t GetScreenForWindow(const BoundsWindow* w);

// True when a screen's available rectangle, or the number of screens,
// changed since the last call; every open window is then checked.
bool CheckDisplayChange();

// The remembered rectangles and screens forgotten, as a new process has
// them (the screen and window lists set above are left to their owners).
void ResetState();

}  // namespace MyWindowManager
