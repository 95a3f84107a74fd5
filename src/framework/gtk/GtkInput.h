// Translation of GDK input into the framework's conventions: keys as
// one-character text, wheel steps from smooth scrolling, mouse positions in
// whole points.
#pragma once

#include <cstdint>
#include <string>

namespace fw::gtk {

// The text of a key as the game's key handlers see it: the character typed,
// or a control character for the special keys (Return "\r", keypad Enter
// Chr(3), Esc Chr(27), arrows Chr(28) left, Chr(29) right, Chr(30) up,
// Chr(31) down, Backspace Chr(8), Tab Chr(9), Delete Chr(127), Home Chr(1),
// End Chr(4), Page Up Chr(11), Page Down Chr(12)). Empty for keys without
// text (Shift alone, function keys).
std::string KeyText(unsigned keyval);

// Keys held with Ctrl, Alt or Super belong to the menus (their shortcuts), not
// to the game's key table. The argument is a GdkModifierType mask.
bool KeyBelongsToMenus(unsigned modifierState);

// Whole points from GTK's fractional coordinates (floor, so -0.5 is -1).
int32_t WholePoints(double v);

// Turns scroll input into whole wheel steps, positive = down (or right).
// Discrete wheel clicks count one step each; smooth deltas are summed until
// they make whole steps, and the rest is kept for the next event. A change
// of direction drops the rest, so a reversal answers at once.
class WheelAccumulator {
 public:
  // Adds a smooth delta (in GTK's units: 1.0 = one wheel click) and returns
  // the whole steps now due.
  int Add(double delta);
  void Reset() { rest_ = 0; }

 private:
  double rest_ = 0;
};

}  // namespace fw::gtk
