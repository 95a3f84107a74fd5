/*
 * Passes pointer, modifier-key, screen, browser and clipboard queries to the current backend. It
 * adds only defaults for missing screens, index checks and address encoding.
 */
#include "framework/ui/System.h"

#include "framework/ui/Backend.h"

namespace fw {

int System::MouseX() { return CurrentBackend().Pointer().X; }
int System::MouseY() { return CurrentBackend().Pointer().Y; }
bool System::MouseDown() { return CurrentBackend().Pointer().ButtonDown; }

// The plain forms ask ModifierKeys with false and the Async forms with true. Command and Control
// both read the Ctrl flag.
bool Keyboard::ShiftKey() { return CurrentBackend().ModifierKeys(false).Shift; }
bool Keyboard::CommandKey() { return CurrentBackend().ModifierKeys(false).Ctrl; }
bool Keyboard::ControlKey() { return CurrentBackend().ModifierKeys(false).Ctrl; }
bool Keyboard::OptionKey() { return CurrentBackend().ModifierKeys(false).Alt; }
bool Keyboard::AsyncShiftKey() { return CurrentBackend().ModifierKeys(true).Shift; }
bool Keyboard::AsyncCommandKey() { return CurrentBackend().ModifierKeys(true).Ctrl; }
bool Keyboard::AsyncControlKey() { return CurrentBackend().ModifierKeys(true).Ctrl; }
bool Keyboard::AsyncOptionKey() { return CurrentBackend().ModifierKeys(true).Alt; }

namespace {
ScreenInfo FallbackScreen() { return ScreenInfo{0, 0, 1024, 768, 0, 0, 1024, 768}; }
}  // namespace

int ScreenCount() {
  auto screens = CurrentBackend().Screens();
  // An empty screen list still counts as one screen, matching the fallback that Screen returns.
  return screens.empty() ? 1 : static_cast<int>(screens.size());
}

ScreenInfo Screen(int index) {
  auto screens = CurrentBackend().Screens();
  if (screens.empty()) return FallbackScreen();
  // An index outside the list picks the first screen. For example, Screen(5) with two screens
  // gives screen 0.
  if (index < 0 || index >= static_cast<int>(screens.size())) index = 0;
  return screens[index];
}

bool ShowURL(const std::string& url) { return CurrentBackend().ShowURL(url); }

std::string EncodeURLComponent(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    // Only ASCII letters, digits and - _ . ~ pass through unchanged. Every other byte becomes %XX
    // in upper-case hex, so "a b" gives "a%20b" and the UTF-8 bytes C3 A9 give "%C3%A9".
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // c >> 4 takes the high half of the byte and c & 15 the low half, and each picks a digit
      // from the table.
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

PicturePtr Clipboard::SystemPicture() { return CurrentBackend().ClipboardPicture(); }

void Clipboard::Close() {
  // With no picture set nothing is handed over, so closing an unused Clipboard leaves the system
  // clipboard as it was.
  if (picture_) CurrentBackend().SetClipboardPicture(picture_);
}

}  // namespace fw
