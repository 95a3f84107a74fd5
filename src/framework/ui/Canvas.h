// The base of every drawn control.
//
// Paint gets a context clipped to the control (origin at its top left, in
// points, at the window's retina multiple) and the areas to redraw in
// control coordinates. The backdrop, when set, is drawn first at its natural
// size. Graphics() draws outside Paint, straight into the window's backing
// surface (clipped to the control and its parents) and shows at the next
// frame or UpdateNow.
//
// A canvas paints when it has a backdrop, a Paint handler or an Opaque
// promise, or is of a class of its own (which draws in its Event_Paint). A
// plain canvas with none of these is a pure container: it puts nothing on
// the window, so what lies beneath it shows through, native widgets
// included (see Paints).
//
// A canvas takes presses when it has a MouseDown handler (see TakesPresses):
// while it is shown over any part of a native widget created before it, that
// widget takes no press, even where it still shows; the press goes to the
// drawn controls (a cover spread over the window to catch the next press
// catches it over the widgets too).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/ui/Control.h"

namespace fw {

class Canvas : public Control {
 public:
  explicit Canvas(std::string name = "");
  ~Canvas() override;

  PicturePtr Backdrop() const { return backdrop_; }
  void SetBackdrop(PicturePtr picture);  // repaints

  // Stored only; every canvas is drawn over what lies beneath it.
  bool Transparent = true;
  // The owner's paint (with the backdrop) covers every pixel of the canvas:
  // where it lies, the window and the controls beneath it are not painted
  // again. Off unless the owner promises it.
  bool Opaque = false;
  bool EraseBackground = true;
  bool DoubleBuffer = false;
  bool AcceptTabs = false;
  bool UseFocusRing = true;

  // Whether the canvas puts anything on the window where it lies (see the
  // top of this file). While it is shown, a native widget created before it
  // hides where they overlap; one that paints nothing hides no widget.
  // Drawing through Graphics() on a canvas that does not paint lasts only
  // until the next repaint and does not count. A class of its own that
  // draws nothing may say so here.
  virtual bool Paints() const;

  // Whether a press on the canvas is the canvas's: it has a MouseDown
  // handler. While it is shown, a native widget created before it takes no
  // press where they overlap or anywhere else on the widget (the widget
  // stays shown when the canvas paints nothing). A class of its own that
  // takes presses in its Event_MouseDown says so here. The handler is read
  // when controls are shown, hidden or moved.
  virtual bool TakesPresses() const;

  // Device pixels per point of the window's surface (1 outside a window).
  int RetinaMultiple() const;

  // A context for drawing outside Paint; never null. Nothing is drawn
  // while the control is effectively hidden or outside its window.
  std::unique_ptr<::fw::Graphics> Graphics();
  // The same, clipped to a part of the control as well (control
  // coordinates; origin and size stay the control's): only that part is
  // shown again, so a thin change of a large control costs its own pixels.
  std::unique_ptr<::fw::Graphics> Graphics(const Rect& part);
  // A context for measuring text at the control's retina multiple; what
  // is drawn on it goes nowhere.
  std::unique_ptr<::fw::Graphics> MeasuringGraphics();

  std::function<void(::fw::Graphics& g, const std::vector<Rect>& areas)> Paint;
  virtual void Event_Paint(::fw::Graphics& g, const std::vector<Rect>& areas) {
    if (Paint) Paint(g, areas);
  }

 private:
  PicturePtr backdrop_;
  cairo_surface_t* scratch_ = nullptr;
};

}  // namespace fw
