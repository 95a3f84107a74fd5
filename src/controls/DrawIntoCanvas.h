// A canvas whose owner does all its drawing through one event, Paint(g),
// which Draw(g) raises on any other drawing context too: the same paint
// code then draws the control on screen and, unchanged, into a picture
// (a snapshot of the window, for instance).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/Graphics.h"
#include "framework/ui/Canvas.h"

class DrawIntoCanvas : public fw::Canvas {
 public:
  explicit DrawIntoCanvas(std::string name = "") : fw::Canvas(std::move(name)) {}

  // The owner's paint handler. It replaces the canvas's own Paint member:
  // the areas to redraw are dropped, so the owner always draws the whole
  // control. Mouse, key and Open events reach the owner unchanged.
  std::function<void(fw::Graphics& g)> Paint;

  // Raises the paint event at once on g and returns when it has run.
  void Draw(fw::Graphics& g) { Event_Paint(g); }

  void Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& areas) override;
  // The class's handler of its own Paint event; the default raises it.
  virtual void Event_Paint(fw::Graphics& g) {
    if (Paint) Paint(g);
  }
};
