// A top-level window: one drawing surface holding a tree of controls.
//
// A game window derives from Window and overrides the virtual event
// handlers (Event_Open, Event_KeyDown, ...). The first Show (or Construct)
// runs the construction sequence once: Layout, CreateControls, each
// control's Open in creation order, AddMenuHandlers, Event_Open.
//
// Painting: the window keeps a backing surface of its size in points times
// its retina multiple; beyond the bounding box of the screens attached (a
// window manager may make a window of any size) it keeps only the part of
// that size the screens can show, and the rest shows the background. Refresh/RefreshRect only record areas (coalesced);
// the backend asks RenderPending to repaint them (background colour,
// backdrop, Event_Paint, then every effectively visible canvas in stacking
// order) and shows the surface. Drawing outside Paint (Canvas::Graphics)
// goes straight into the surface and shows with the next frame.
//
// Input: backends deliver pointer and key events through the Dispatch*
// entry points in window coordinates; the window routes them: hit-testing
// (topmost effectively visible and enabled control; a native widget under a
// later canvas that takes presses is passed by), capture after a
// MouseDown that returns True (drags and the release go to that control,
// even outside it), enter/exit, wheel bubbling to the parents and then the
// window, keys to the focused control and then the window, double-click.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/Core.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/ui/Control.h"
#include "framework/ui/Geometry.h"
#include "framework/ui/Menu.h"

typedef struct _cairo_surface cairo_surface_t;

namespace fw {

class WindowPeer;

// The steps of a native full-screen change, in the order they come.
enum class FullScreenTransition { WillEnter, DidEnter, WillExit, DidExit };

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Life.
  void Construct();  // the construction sequence, once
  bool IsConstructed() const { return constructed_; }
  void Show();       // constructs when needed, shows and activates
  void Hide();
  // Raises Event_Close once, removes the native window and leaves the
  // application's window list. The object itself lives on.
  void Close();
  bool IsClosed() const { return closed_; }
  bool Visible() const { return visible_; }
  bool IsActive() const { return active_; }

  // The content rectangle in global screen coordinates (points). Setting
  // the size raises Resized (not while the window is being built); code is
  // not held to the minimum size.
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

  // The size limits the user's resizing keeps to.
  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }
  int MaxWidth() const { return maxWidth_; }
  int MaxHeight() const { return maxHeight_; }
  void SetMinWidth(int v);
  void SetMinHeight(int v);
  void SetMaxWidth(int v);
  void SetMaxHeight(int v);
  bool Resizeable = true;
  bool LiveResize = true;
  // The frame's buttons (the window manager's close, minimise and maximise);
  // read when the window is first shown.
  bool CloseButton = true;
  bool MinimizeButton = true;
  bool MaximizeButton = true;

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);

  // The plain full screen: the window covers its screen.
  bool FullScreen() const { return fullScreen_; }
  void SetFullScreen(bool on);
  bool MenuBarVisible() const { return menuBarVisible_; }
  void SetMenuBarVisible(bool visible);
  // The desktop's own full screen (asynchronous): the observer hears each
  // step of a change, whoever started it.
  void ToggleNativeFullScreen();
  bool IsNativeFullScreen() const;
  std::function<void(FullScreenTransition)> FullScreenObserver;
  // An identifier of the native window, unique among windows (never 0).
  intptr_t Handle() const { return handle_; }

  // Background: the colour (when HasBackColor, else white), then the
  // backdrop at its natural size at 0, 0, then Event_Paint.
  Color BackColor() const { return backColor_; }
  void SetBackColor(Color c);
  bool HasBackColor() const { return hasBackColor_; }
  void SetHasBackColor(bool has);
  PicturePtr Backdrop() const { return backdrop_; }
  void SetBackdrop(PicturePtr picture);

  // Repaint requests. With eraseBackground False only the controls from
  // the one asking upwards are painted again (used by Control::Refresh).
  void Refresh(bool eraseBackground = true);
  void RefreshRect(int x, int y, int width, int height, bool eraseBackground = true);
  // Paints what is pending and shows the surface at once, or at the display's
  // next refresh when the current one has shown a frame of this window.
  void UpdateNow();
  // The frame log's line "end <what>" (TESSORA_FRAME_LOG=1, see FrameLog.h),
  // printed once what the window was asked to show so far is on the screen:
  // an animation reports its end with it. Nothing when the log is off, and
  // the line is only put together when it is on: "end <what> <x> <y>" from
  // its parts.
  void ReportEndWhenShown(std::string_view what);
  void ReportEndWhenShown(std::string_view what, int x, int y);
  // The frame log's line "end <what> cut": the animation stopped before its
  // last look (something else took over), so no "end <what>" comes for it.
  // Printed in turn with the end lines asked for before it.
  void ReportEndCut(std::string_view what);

  int RetinaMultiple() const { return retinaMultiple_; }
  // The pointer in window coordinates.
  int MouseX() const;
  int MouseY() const;

  // Keyboard focus: SetFocus gives it to the window itself (no control).
  void SetFocus();
  Control* Focus() const { return focus_; }

  // Controls. The window owns them; creation order is stacking order.
  template <class T>
  T* AddControl(std::unique_ptr<T> control, Control* parent = nullptr) {
    static_assert(std::is_base_of_v<Control, T>);
    T* raw = control.get();
    Adopt(std::unique_ptr<Control>(std::move(control)), parent);
    return raw;
  }
  const std::vector<Control*>& Controls() const { return order_; }
  Control* FindControl(const std::string& name) const;
  // The topmost effectively visible and enabled control at a window point;
  // a native widget counts only while it takes presses
  // (NativeControl::TakesPresses).
  Control* HitTest(int x, int y) const;
  Control* CapturedControl() const { return capture_; }
  Control* ControlUnderMouse() const { return hover_; }
  // The presses handed to the window so far (DispatchMouseDown), whoever
  // took them. The system's button state (System::MouseDown) comes ahead of
  // the events: a press it shows that this count has not seen yet is still
  // on its way to the window.
  int64_t PressesDispatched() const { return pressesDispatched_; }

  // Menus: handlers registered by item name; the window's handlers are asked
  // before the application's.
  void SetMenuBar(std::shared_ptr<MenuBar> bar) { menuBar_ = std::move(bar); }
  std::shared_ptr<MenuBar> GetMenuBar() const { return menuBar_; }
  void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
  bool HasMenuHandler(const std::string& itemName) const;
  bool HandleMenuItem(const std::string& itemName);

  // Construction events (see the top of this file).
  virtual void Layout() {}
  virtual void CreateControls() {}
  virtual void AddMenuHandlers() {}
  // Window events.
  virtual void Event_Open() {}
  virtual void Event_Close() {}
  virtual void Event_Activate() {}
  virtual void Event_Deactivate() {}
  virtual void Event_Paint(::fw::Graphics& /*g*/, const std::vector<Rect>& /*areas*/) {}
  virtual bool Event_KeyDown(const std::string& /*key*/) { return false; }
  // A press outside every control.
  virtual bool Event_MouseDown(int /*x*/, int /*y*/) { return false; }
  // Pointer moves outside every control (no button captured).
  virtual void Event_MouseMove(int /*x*/, int /*y*/) {}
  virtual bool Event_MouseWheel(int /*x*/, int /*y*/, int /*deltaX*/, int /*deltaY*/) { return false; }
  virtual void Event_Resizing() {}
  virtual void Event_Resized() {}

  // ---- Backend entry points (window coordinates, whole points) ----
  // clickCount: 1 single, 2 the second press of a double click, 3 triple.
  void DispatchMouseDown(int x, int y, int clickCount = 1);
  void DispatchMouseUp(int x, int y);
  void DispatchMouseMove(int x, int y);  // drags while a press is captured
  void DispatchMouseLeave();             // the pointer left the window
  bool DispatchMouseWheel(int x, int y, int deltaX, int deltaY);
  bool DispatchKeyDown(const std::string& key);
  void DispatchMoved(int left, int top);
  // A step of the user's live resize (raises Resizing when the size changed).
  void DispatchResizing(int width, int height);
  // The size has settled: at the end of a user's resize, or when the native
  // size differs from Width()/Height(). Always raises Resized, so never echo
  // a size that code set (SetBounds has raised Resized already).
  void DispatchResized(int width, int height);
  void DispatchActivate(bool active);
  void DispatchCloseRequest();  // the close box
  void DispatchRetinaMultiple(int multiple);
  void DispatchFullScreenTransition(FullScreenTransition step);
  // Paints every pending area into the backing surface. Returns the union of
  // what was painted (empty when nothing was pending).
  Rect RenderPending();
  bool HasPendingPaint() const { return !invalid_.empty(); }
  // The backing surface (device scale = retina multiple); it is replaced
  // when the size or the multiple changes.
  cairo_surface_t* BackingSurface() const { return backing_; }
  // The part of the window (points) the backing surface holds, its top left
  // corner at the surface's origin: the whole window unless the window is
  // larger than the bounding box of the screens, where it is the part of
  // the box's size on the screens. Drawing, hit-testing and layout keep
  // the window's own size.
  Rect BackingArea() const { return backingArea_; }
  // Drawing went into the backing surface outside a paint, within the area
  // (window points): show that area soon.
  void BackingChanged(const Rect& area);
  WindowPeer* Peer() const { return peer_.get(); }

 private:
  friend class Control;
  friend class Canvas;
  struct Area {
    Rect rect;
    int fromIndex;  // paint from the control with this creation index (-1: window and all)
  };
  void Adopt(std::unique_ptr<Control> control, Control* parent);
  void Invalidate(const Rect& r, int fromIndex);
  // Areas that an opaque canvas covers are painted from that canvas up.
  void SplitAtOpaqueCanvases(std::vector<Area>& areas, const std::vector<Control*>& paintOrder);
  void ApplySize(int width, int height, bool live);
  void AllocateBacking();
  Rect StoredArea() const;
  // The part kept follows a move of a window larger than the screens' box
  // (and, with whenWhole, a change of the screens under any window).
  void FollowScreens(bool whenWhole = false);
  void ValidateFocus();
  void SetFocusTo(Control* c);
  void UpdateHover(int x, int y);
  void ControlChanged(Control& c, const Rect& before);
  // Recomputes which native widgets a later canvas that paints covers, and
  // which lie under a later canvas that takes presses.
  void UpdateNativeCover();
  std::vector<Control*> PaintOrder() const;
  int PaintPosition(int creationIndex) const;
  void EnsurePeer();

  std::string title_;
  Rect bounds_{100, 100, 400, 300};
  int minWidth_ = 64;
  int minHeight_ = 64;
  int maxWidth_ = 32000;
  int maxHeight_ = 32000;
  bool fullScreen_ = false;
  Rect windowedBounds_;
  bool menuBarVisible_ = true;
  Color backColor_ = 0xFFFFFF;
  bool hasBackColor_ = false;
  PicturePtr backdrop_;
  bool constructed_ = false;
  bool constructing_ = false;
  bool visible_ = false;
  bool active_ = false;
  bool closed_ = false;
  intptr_t handle_;

  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<Control*> order_;
  mutable std::vector<int> paintPositions_;  // by creation index; rebuilt when controls are added
  Control* focus_ = nullptr;
  Control* capture_ = nullptr;
  Control* hover_ = nullptr;
  Control* pressed_ = nullptr;  // the control a press went to, for the double-click
  int pressClicks_ = 0;
  bool pressed_on_window_ = false;
  int64_t pressesDispatched_ = 0;

  std::vector<Area> invalid_;
  cairo_surface_t* backing_ = nullptr;
  Rect backingArea_;
  int backingMultiple_ = 0;
  int retinaMultiple_ = 1;

  std::unique_ptr<WindowPeer> peer_;
  std::shared_ptr<MenuBar> menuBar_;
  std::map<std::string, std::function<bool()>> menuHandlers_;
};

}  // namespace fw
