// A control of a window: a node of the window's control tree.
//
// Events: the framework calls the virtual Event_<Name> handler; the default
// handler raises the public std::function member <Name>, which the owner (the
// window) sets. A class that handles an event itself overrides Event_<Name>
// and, when it still wants its owner to hear about it, raises its own event.
// Event members never pass the sender; owners capture it in the lambda.
//
// Coordinates: Left and Top are window coordinates, also for a control that
// lies inside a parent. Mouse events carry whole points relative to the
// control.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/ui/Geometry.h"
#include "framework/ui/System.h"

namespace fw {

class Window;

class Control {
 public:
  explicit Control(std::string name = "");
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // The window the control was added to (nullptr before that) and its parent
  // control (nullptr when it lies directly in the window).
  Window* TrueWindow() const { return window_; }
  Control* Parent() const { return parent_; }
  // Position in the window's creation order (0 first); later lies above.
  int CreationIndex() const { return creationIndex_; }

  // Bounds in window points. Moving a control by Left or Top moves every
  // control inside it by the same amount.
  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width; }
  int Height() const { return bounds_.Height; }
  Rect Bounds() const { return bounds_; }
  void SetLeft(int v);
  void SetTop(int v);
  void SetWidth(int v);
  void SetHeight(int v);
  void SetBounds(int left, int top, int width, int height);

  // Edge locks: when the window's size changes, a control locked on two
  // opposite sides keeps both distances to the edges of its parent (the
  // window's for a control without one) and stretches; locked on one side of
  // a pair it keeps its distance to that side; locked on neither it keeps its
  // place in the parent. A parent moved by its locks takes its children along.
  bool LockLeft = false;
  bool LockTop = false;
  bool LockRight = false;
  bool LockBottom = false;

  // Effective visibility: False while the control or any parent is hidden.
  bool Visible() const;
  // The control's own setting, whatever its parents.
  bool VisibleSetting() const { return visible_; }
  void SetVisible(bool visible);
  // Effective: False while the control or any parent is disabled. Disabled
  // and hidden controls get no mouse, key or focus events.
  bool Enabled() const;
  bool EnabledSetting() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Keyboard focus. SetFocus does nothing for a control that does not accept
  // the focus or is hidden or disabled. A focused control that is hidden or
  // disabled loses the focus to the window.
  bool AcceptFocus = false;
  void SetFocus();
  bool IsFocused() const;

  std::string HelpTag;
  Cursors MouseCursor() const { return cursor_; }
  void SetMouseCursor(Cursors cursor);

  // The pointer in window coordinates.
  int MouseX() const;
  int MouseY() const;

  // Asks for a repaint of the control (see Window::RefreshRect). Coalesced
  // and safe at any time, also before the window is shown.
  void Refresh(bool eraseBackground = true);
  void RefreshRect(int x, int y, int width, int height, bool eraseBackground = true);  // control coordinates

  // Owner's handlers (see the top of this file).
  std::function<void()> Open;
  std::function<bool(int x, int y)> MouseDown;  // True: drags and the release come to this control
  std::function<void(int x, int y)> MouseDrag;
  std::function<void(int x, int y)> MouseUp;
  std::function<void(int x, int y)> MouseMove;
  std::function<void()> MouseEnter;
  std::function<void()> MouseExit;
  std::function<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;  // True: used, else it goes to the parent
  std::function<bool(const std::string& key)> KeyDown;  // True: handled, else it goes to the window
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;
  std::function<void(int x, int y)> DoubleClick;

  // The class's own handlers; each default raises the event above.
  virtual void Event_Open() {
    if (Open) Open();
  }
  virtual bool Event_MouseDown(int x, int y) { return MouseDown ? MouseDown(x, y) : false; }
  virtual void Event_MouseDrag(int x, int y) {
    if (MouseDrag) MouseDrag(x, y);
  }
  virtual void Event_MouseUp(int x, int y) {
    if (MouseUp) MouseUp(x, y);
  }
  virtual void Event_MouseMove(int x, int y) {
    if (MouseMove) MouseMove(x, y);
  }
  virtual void Event_MouseEnter() {
    if (MouseEnter) MouseEnter();
  }
  virtual void Event_MouseExit() {
    if (MouseExit) MouseExit();
  }
  virtual bool Event_MouseWheel(int x, int y, int deltaX, int deltaY) {
    return MouseWheel ? MouseWheel(x, y, deltaX, deltaY) : false;
  }
  virtual bool Event_KeyDown(const std::string& key) { return KeyDown ? KeyDown(key) : false; }
  virtual void Event_GotFocus() {
    if (GotFocus) GotFocus();
  }
  virtual void Event_LostFocus() {
    if (LostFocus) LostFocus();
  }
  virtual void Event_DoubleClick(int x, int y) {
    if (DoubleClick) DoubleClick(x, y);
  }

  // Drawn controls are canvases; native controls (Native.h) are backend widgets.
  virtual bool IsNative() const { return false; }

  // The part of the window the control shows in: its bounds clipped by
  // every parent (empty when it lies outside them).
  Rect VisibleBounds() const;

 protected:
  // Called after any change of bounds, visibility or enabled state.
  virtual void StateChanged() {}

 private:
  friend class Window;
  void Move(int dx, int dy);  // this control and its children, for parent moves
  void BoundsChanged(const Rect& before);

  std::string name_;
  Window* window_ = nullptr;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  int creationIndex_ = -1;
  Rect bounds_;
  // Distances to the window's right and bottom edges, kept for the locks.
  int rightDistance_ = 0;
  int bottomDistance_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  Cursors cursor_ = Cursors::Standard;
};

}  // namespace fw
