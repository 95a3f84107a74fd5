// A shown headless window to put one control in, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/Core.h"
#include "framework/Picture.h"
#include "framework/headless/HeadlessBackend.h"
#include "framework/headless/Input.h"
#include "framework/ui/Window.h"

namespace controls_test {

class ControlWindow : public fw::Window {};

// One window per test with the backend's retina multiple set before it is
// shown. Controls are added before Show so that their Open runs as in the game.
class WindowFixture {
 public:
  explicit WindowFixture(int width = 120, int height = 80) : hb(fw::headless::Install()) {
    win = std::make_unique<ControlWindow>();
    win->SetBounds(0, 0, width, height);
    win->SetHasBackColor(true);
    win->SetBackColor(0x808080);
  }

  template <class T>
  T* Add(std::unique_ptr<T> control, int left, int top, int width, int height) {
    T* c = win->AddControl(std::move(control));
    c->SetBounds(left, top, width, height);
    return c;
  }

  void Show(int multiple) {
    hb.SetRetinaMultiple(multiple);
    win->Show();
    Flush();
  }

  // One pass of the loop: pending paints are drawn and presented.
  void Flush() { hb.RunPending(); }
  int Frames() const { return hb.FrameCount(*win); }
  fw::PicturePtr Frame() const { return hb.LastFrame(*win); }
  // A device pixel of the last frame.
  fw::Color Pixel(int x, int y) const { return fw::Opaque(Frame()->Surface().Pixel(x, y)); }

  fw::headless::HeadlessBackend& hb;
  std::unique_ptr<ControlWindow> win;
};

inline int Brightest(fw::Color c) { return std::max({fw::Red(c), fw::Green(c), fw::Blue(c)}); }

}  // namespace controls_test
