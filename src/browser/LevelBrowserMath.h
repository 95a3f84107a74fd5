// The arithmetic of the level browser that its tests pin: the slide's
// positions per step, the wheel's step over the panel, the enable rule of the
// level list and the budget of a thumbnail pass.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace LevelBrowser {

// The slide lasts this many ticks in either direction.
constexpr int32_t kSlideTicks = 20;
// A thumbnail pass ends after the render that finishes more than this many
// ticks after the pass began.
constexpr int32_t kPassBudgetTicks = 15;

struct SlideFrame {
  double w = 0;             // 1 = the closed layout, 0 = the open one
  int32_t levelsLeft = 0;   // Left of the browser
  int32_t gameLeft = 0;     // Left of the game area
  bool ended = false;       // this is the slide's last step
};

// One step of the slide at `remaining` = end tick - now ticks. opening: the
// browser slides in. sourceX/targetX: the browser's closed and open Left;
// sourceY/targetY: the game area's closed and open Left.
SlideFrame SlideStep(bool opening, int32_t remaining, int32_t duration, int32_t sourceX, int32_t targetX,
                     int32_t sourceY, int32_t targetY);

// The browser's Left when closed: 19 pixels beyond the window's right edge.
inline int32_t ClosedBrowserLeft(int32_t windowWidth) { return windowWidth + 19; }
// The game area's Left when the browser is closed.
constexpr int32_t kClosedGameLeft = 19;
// The browser's Left when open: centred in the window.
int32_t OpenBrowserLeft(int32_t windowWidth, int32_t browserWidth);
// The game area's Left when the browser is open: its right edge 19 pixels
// beyond the window's left edge.
int32_t OpenGameLeft(int32_t gameWidth);

// How many notches the wheel over the level panel moves the scroll bar: 3 and
// more tripled, 2 doubled, 1 as it is (signs kept); the bar's WheelNotch
// gives a notch's distance.
int32_t PanelWheelStep(int32_t deltaY);

// A level can be opened when it was solved, or the level before it was; the
// first level always (previous rating 0 before the first).
inline bool LevelEnabled(int32_t previousRating, int32_t rating) { return previousRating >= 0 || rating >= 0; }

// One thumbnail pass over the entries 0 .. count-1 in the given visiting
// order: render(index) answers whether it made a thumbnail; after each one
// the pass ends when now() - start > budget. Returns the number rendered.
int32_t RunPreviewPass(const std::vector<int32_t>& order, const std::function<bool(int32_t)>& render,
                       const std::function<int32_t()>& now, int32_t budget = kPassBudgetTicks);

// The indices 0 .. count-1 in a random order (every index once).
std::vector<int32_t> ShuffledOrder(int32_t count);

}  // namespace LevelBrowser
