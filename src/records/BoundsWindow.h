// What the window-bounds keeper needs of windows and screens. The real GTK
// window and monitor list implement these; tests use small fakes.
#pragma once

#include <cstdint>

// A rectangle in points, in global screen coordinates.
struct ScreenRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

class BoundsWindow {
 public:
  virtual ~BoundsWindow() = default;

  virtual int32_t Left() const = 0;
  virtual int32_t Top() const = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual void SetLeft(int32_t v) = 0;
  virtual void SetTop(int32_t v) = 0;
  virtual void SetWidth(int32_t v) = 0;
  virtual void SetHeight(int32_t v) = 0;

  // Size limits; a maximum of 0 or less means the window has none.
  virtual int32_t MinWidth() const { return 0; }
  virtual int32_t MinHeight() const { return 0; }
  virtual int32_t MaxWidth() const { return 0; }
  virtual int32_t MaxHeight() const { return 0; }

  // True while the window is in the desktop's native full screen; the
  // window-bounds keeper then leaves it alone.
  virtual bool IsNativeFullScreen() const { return false; }
};

// The screens, screen 0 being the main one.
class ScreenList {
 public:
  virtual ~ScreenList() = default;
  virtual int32_t ScreenCount() const = 0;
  // The whole screen.
  virtual ScreenRect Screen(int32_t index) const = 0;
  // The part of the screen that windows may use (without panels and docks).
  virtual ScreenRect AvailableScreen(int32_t index) const = 0;
};

// The open windows, for the check after a display change.
class WindowList {
 public:
  virtual ~WindowList() = default;
  virtual int32_t WindowCount() const = 0;
  virtual BoundsWindow* Window(int32_t index) const = 0;
};
