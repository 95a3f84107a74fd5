// Process-wide platform services: pointer, modifier keys, screens, cursors,
// the clipboard and the web browser. Each call goes to the installed backend
// (see Backend.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Picture.h"
#include "framework/ui/Geometry.h"

namespace fw {

// The pointer in global screen coordinates (whole points) and the state of
// the main mouse button.
struct System {
  static int MouseX();
  static int MouseY();
  static bool MouseDown();
};

// Modifier keys. The plain forms answer the state at the event being
// handled; the Async forms the state at this moment. Command and Control
// are both the Ctrl key here, Option is Alt.
struct Keyboard {
  static bool ShiftKey();
  static bool CommandKey();
  static bool ControlKey();
  static bool OptionKey();
  static bool AsyncShiftKey();
  static bool AsyncCommandKey();
  static bool AsyncControlKey();
  static bool AsyncOptionKey();
};

struct Modifiers {
  bool Shift = false;
  bool Ctrl = false;  // Command and Control
  bool Alt = false;   // Option
  bool Super = false;
  bool operator==(const Modifiers&) const = default;
};

// One screen: the whole area and the part windows may use (without panels
// and docks), in global coordinates. Screen 0 is the main screen.
struct ScreenInfo {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int AvailableLeft = 0;
  int AvailableTop = 0;
  int AvailableWidth = 0;
  int AvailableHeight = 0;
  Rect Full() const { return Rect{Left, Top, Width, Height}; }
  Rect Available() const { return Rect{AvailableLeft, AvailableTop, AvailableWidth, AvailableHeight}; }
  bool operator==(const ScreenInfo&) const = default;
};

// At least 1 (a backend that knows no screen answers one 1024 x 768 screen).
int ScreenCount();
// Screen i; an index out of range gives screen 0.
ScreenInfo Screen(int index);

// The system cursors a control can show while the pointer is over it.
enum class Cursors { Standard, HandOpen, HandClosed, FingerPointer, IBeam, Wait, Cross, Hidden };

// Opens the address in the default browser (never through a shell). False
// when the address could not be handed over.
bool ShowURL(const std::string& url);
// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - _ . ~
// (UTF-8 bytes one by one), for use as one component of an address.
std::string EncodeURLComponent(std::string_view text);

// The system clipboard, picture only. A new Clipboard starts empty; Close
// hands what was set to the system.
class Clipboard {
 public:
  void SetPicture(PicturePtr picture) { picture_ = std::move(picture); }
  // The picture on the system clipboard now (nothing when it holds none).
  static PicturePtr SystemPicture();
  void Close();

 private:
  PicturePtr picture_;
};

}  // namespace fw
