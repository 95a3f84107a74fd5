/*
 * Maps GDK key values to the one-character texts the key handlers expect, tells menu keys apart by
 * their modifier mask, floors fractional coordinates into clamped 32-bit points, and sums smooth
 * scroll deltas into whole wheel steps. Only WheelAccumulator keeps state between calls: the
 * fractional rest of earlier deltas.
 */
#include "framework/gtk/GtkInput.h"

#include <gdk/gdk.h>

#include <cmath>

namespace fw::gtk {

std::string KeyText(unsigned keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_ISO_Enter:
      return "\r";
    case GDK_KEY_KP_Enter:
      return std::string(1, '\x03');
    case GDK_KEY_Escape:
      return std::string(1, '\x1b');
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return std::string(1, '\x1c');
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return std::string(1, '\x1d');
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return std::string(1, '\x1e');
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return std::string(1, '\x1f');
    case GDK_KEY_BackSpace:
      return std::string(1, '\x08');
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
      return std::string(1, '\t');
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      return std::string(1, '\x7f');
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return std::string(1, '\x01');
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return std::string(1, '\x04');
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      return std::string(1, '\x0b');
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      return std::string(1, '\x0c');
    default:
      break;
  }
  // Keys outside the table go through their Unicode character; a key with none (0) or a C0 or C1
  // control character yields empty text, so only printable text reaches the handlers.
  gunichar c = gdk_keyval_to_unicode(keyval);
  if (c == 0 || c < 0x20 || (c >= 0x7f && c < 0xa0)) return {};
  char utf8[8];
  int n = g_unichar_to_utf8(c, utf8);
  return std::string(utf8, static_cast<size_t>(n));
}

bool KeyBelongsToMenus(unsigned modifierState) {
  return (modifierState & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK)) != 0;
}

int32_t WholePoints(double v) {
  if (!std::isfinite(v)) return 0;
  double f = std::floor(v);
  // Clamped before the cast, since converting an out-of-range double to int32_t is undefined; 3e9
  // gives INT32_MAX.
  if (f >= 2147483647.0) return INT32_MAX;
  if (f <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(f);
}

int WheelAccumulator::Add(double delta) {
  if (!std::isfinite(delta) || delta == 0) return 0;
  // Example: a rest of 0.4 followed by a delta of -0.3 resets the rest to 0, leaves -0.3 and
  // returns 0.
  if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0)) rest_ = 0;
  rest_ += delta;
  // A tiny tolerance, so that ten deltas of 0.1 make one step.
  double whole = std::trunc(rest_ + (rest_ > 0 ? 1e-9 : -1e-9));
  // Example: deltas of 0.6 and 0.6 leave a rest of 1.2; the second call returns 1 and keeps 0.2.
  rest_ -= whole;
  if (std::fabs(rest_) < 1e-9) rest_ = 0;
  return static_cast<int>(whole);
}

}  // namespace fw::gtk
