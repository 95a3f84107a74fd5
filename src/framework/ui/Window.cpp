/*
 * Owns a window's controls in creation order and paints them into its own cairo backing surface;
 * the peer only presents parts of that surface. Invalidate records dirty areas, each tagged with
 * the lowest layer that must repaint. RenderPending then paints the window background and each
 * canvas in paint order, clipped to those areas. Pointer and key input from the peer goes through
 * the Dispatch methods, which keep hover, capture, press and focus state before calling control or
 * window events. Resizes move controls by their locks, and native widgets are flagged when a later
 * canvas paints over them or takes their presses.
 */
#include "framework/ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>

#include "framework/ui/Application.h"
#include "framework/ui/Backend.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/FrameLog.h"
#include "framework/ui/Native.h"

namespace fw {
namespace {

intptr_t NextHandle() {
  // Handles start at 1 and come from one atomic counter for the whole process, so no two windows
  // share one.
  static std::atomic<intptr_t> next{0};
  return ++next;
}

// Beyond this many separate areas one covering rectangle is cheaper.
constexpr size_t kMaxAreas = 8;

void ClipToRects(::fw::Graphics& g, const std::vector<Rect>& rects) {
  cairo_t* cr = g.Cairo();
  // Starting a new path drops any leftover path. The clip then becomes the union of the
  // rectangles, so nothing outside the dirty areas is touched.
  cairo_new_path(cr);
  for (const Rect& r : rects) cairo_rectangle(cr, r.Left, r.Top, r.Width, r.Height);
  cairo_clip(cr);
}

void ForEachNative(const std::vector<Control*>& controls, void (*fn)(NativeControl&)) {
  for (Control* c : controls)
    if (c->IsNative()) fn(static_cast<NativeControl&>(*c));
}

}  // namespace

// The surface exists from the start because Invalidate clips against its area, even before the
// window is shown.
Window::Window() : handle_(NextHandle()) { AllocateBacking(); }

Window::~Window() {
  if (Application* app = Application::Current()) app->WindowClosed(*this);
  // Native widgets live inside the native window: they go first.
  ForEachNative(order_, [](NativeControl& n) { n.SetPeer(nullptr); });
  // The peer goes after its native widgets and before the surface it presents.
  peer_.reset();
  if (backing_) cairo_surface_destroy(backing_);
}

// ---- Life ----

void Window::Construct() {
  // A nested call made while building returns at once, for example Show from Layout or from an
  // Open handler, and so does any later call.
  if (constructed_ || constructing_) return;
  constructing_ = true;
  Layout();
  CreateControls();
  // Controls made by an Open handler are opened in turn.
  for (size_t i = 0; i < order_.size(); ++i) order_[i]->Event_Open();
  constructed_ = true;
  constructing_ = false;
  // Cover flags are computed once every control exists. The window's own Open runs last, after its
  // menu handlers are registered.
  UpdateNativeCover();
  AddMenuHandlers();
  Event_Open();
}

void Window::EnsurePeer() {
  if (peer_) return;
  // A backend must be installed. The new peer receives the title, size limits, bounds and menu-bar
  // setting stored so far, and then every native control gets its widget.
  peer_ = CurrentBackend().CreateWindowPeer(*this);
  peer_->SetTitle(title_);
  peer_->SetSizeLimits(minWidth_, minHeight_, maxWidth_, maxHeight_);
  peer_->SetBounds(bounds_);
  peer_->SetMenuBarVisible(menuBarVisible_);
  // The screens as they are when the window first shows.
  FollowScreens(true);
  DispatchRetinaMultiple(peer_->RetinaMultiple());
  for (Control* c : order_)
    if (c->IsNative()) {
      auto& n = static_cast<NativeControl&>(*c);
      n.SetPeer(peer_->CreateNativePeer(n));
    }
}

void Window::Show() {
  Construct();
  // A window closed while it was being built, for example from its Open handler, is not shown.
  if (closed_) return;
  EnsurePeer();
  visible_ = true;
  if (Application* app = Application::Current()) app->WindowShown(*this);
  // The whole window is invalidated before the peer shows, so the first frame has content.
  Refresh(true);
  peer_->Show();
}

void Window::Hide() {
  if (!visible_) return;
  visible_ = false;
  if (peer_) peer_->Hide();
}

void Window::Close() {
  if (closed_) return;
  closed_ = true;
  // Event_Close runs before capture, hover, press and visibility are cleared, so its handler still
  // sees the window's state.
  Event_Close();
  capture_ = nullptr;
  hover_ = nullptr;
  pressed_ = nullptr;
  visible_ = false;
  active_ = false;
  // The peer object stays until the window goes: Close may run inside one of
  // the peer's own dispatches.
  if (peer_) peer_->Close();
  if (Application* app = Application::Current()) app->WindowClosed(*this);
}

// ---- Bounds ----

void Window::SetLeft(int v) { SetBounds(v, bounds_.Top, bounds_.Width, bounds_.Height); }
void Window::SetTop(int v) { SetBounds(bounds_.Left, v, bounds_.Width, bounds_.Height); }
void Window::SetWidth(int v) { SetBounds(bounds_.Left, bounds_.Top, v, bounds_.Height); }
void Window::SetHeight(int v) { SetBounds(bounds_.Left, bounds_.Top, bounds_.Width, v); }

void Window::SetBounds(int left, int top, int width, int height) {
  // Sizes below 1 become 1. A call that changes nothing returns before any peer call or event.
  width = std::max(1, width);
  height = std::max(1, height);
  bool resized = width != bounds_.Width || height != bounds_.Height;
  bool moved = left != bounds_.Left || top != bounds_.Top;
  if (!resized && !moved) return;
  bounds_.Left = left;
  bounds_.Top = top;
  // A pure move only checks whether the stored part must follow the screens; a resize reallocates
  // through ApplySize.
  if (resized)
    ApplySize(width, height, false);
  else
    FollowScreens();
  if (peer_) peer_->SetBounds(bounds_);
  // Sizes set while the window is being built (in Layout) are its initial
  // size, not a resize: the controls the handler works on do not exist yet.
  if (resized && constructed_) Event_Resized();
}

void Window::ApplySize(int width, int height, bool) {
  bounds_.Width = width;
  bounds_.Height = height;
  // Parents come before their children in creation order, so a parent has
  // its new rectangle when its children are placed.
  std::vector<Rect> before;
  before.reserve(order_.size());
  // Old rectangles are copied first because parents are updated inside the same loop, and a child
  // needs both the old and the new rectangle of its parent.
  for (Control* c : order_) before.push_back(c->bounds_);
  for (Control* c : order_) {
    Rect r = c->bounds_;
    const Control* p = c->parent_;
    const size_t pi = p ? static_cast<size_t>(p->creationIndex_) : 0;
    // The check that order_ holds the parent at its index guards the lookup into before. A control
    // failing it is placed against the window instead.
    if (p && pi < before.size() && order_[pi] == p) {
      // A control inside a parent keeps its distances to the parent's edges,
      // so a panel whose locks move it takes its contents along and they
      // never drift apart from it.
      const Rect& was = before[pi];
      const Rect& now = p->bounds_;
      const int dLeft = now.Left - was.Left, dRight = now.Right() - was.Right();
      const int dTop = now.Top - was.Top, dBottom = now.Bottom() - was.Bottom();
      // For example, a parent that grows 40 to the right gives dLeft 0 and dRight 40. A child
      // locked left and right widens by 40, one locked right only moves 40 right, and one locked
      // left only stays put.
      if (c->LockLeft && c->LockRight) {
        r.Left += dLeft;
        r.Width += dRight - dLeft;
      } else {
        r.Left += c->LockRight ? dRight : dLeft;
      }
      if (c->LockTop && c->LockBottom) {
        r.Top += dTop;
        r.Height += dBottom - dTop;
      } else {
        r.Top += c->LockBottom ? dBottom : dTop;
      }
    } else {
      // This uses the distances saved at the last layout. For example, with width 500 and
      // rightDistance_ 20, a right-locked control 100 wide gets Left 380.
      if (c->LockLeft && c->LockRight)
        r.Width = width - c->rightDistance_ - r.Left;
      else if (c->LockRight)
        r.Left = width - c->rightDistance_ - r.Width;
      if (c->LockTop && c->LockBottom)
        r.Height = height - c->bottomDistance_ - r.Top;
      else if (c->LockBottom)
        r.Top = height - c->bottomDistance_ - r.Height;
    }
    c->bounds_ = r;
    // Distances are saved again after each placement, so the next resize starts from the control's
    // current position.
    c->rightDistance_ = width - r.Right();
    c->bottomDistance_ = height - r.Bottom();
    c->StateChanged();
  }
  UpdateNativeCover();
  AllocateBacking();
  // Earlier areas are dropped because the whole new size is invalidated just below.
  invalid_.clear();
  Invalidate(Rect{0, 0, width, height}, -1);
}

void Window::SetMinWidth(int v) {
  minWidth_ = v;
  if (peer_) peer_->SetSizeLimits(minWidth_, minHeight_, maxWidth_, maxHeight_);
}
void Window::SetMinHeight(int v) {
  minHeight_ = v;
  if (peer_) peer_->SetSizeLimits(minWidth_, minHeight_, maxWidth_, maxHeight_);
}
void Window::SetMaxWidth(int v) {
  maxWidth_ = v;
  if (peer_) peer_->SetSizeLimits(minWidth_, minHeight_, maxWidth_, maxHeight_);
}
void Window::SetMaxHeight(int v) {
  maxHeight_ = v;
  if (peer_) peer_->SetSizeLimits(minWidth_, minHeight_, maxWidth_, maxHeight_);
}

void Window::SetTitle(std::string title) {
  title_ = std::move(title);
  if (peer_) peer_->SetTitle(title_);
}

void Window::SetFullScreen(bool on) {
  if (on == fullScreen_) return;
  fullScreen_ = on;
  // The peer reports the new bounds through DispatchMoved/DispatchResized.
  if (peer_) peer_->SetFullScreen(on);
}

void Window::SetMenuBarVisible(bool visible) {
  menuBarVisible_ = visible;
  if (peer_) peer_->SetMenuBarVisible(visible);
}

void Window::ToggleNativeFullScreen() {
  if (peer_) peer_->ToggleNativeFullScreen();
}

bool Window::IsNativeFullScreen() const { return peer_ && peer_->IsNativeFullScreen(); }

// ---- Background and repaint ----

void Window::SetBackColor(Color c) {
  backColor_ = c;
  Refresh(true);
}

void Window::SetHasBackColor(bool has) {
  hasBackColor_ = has;
  Refresh(true);
}

void Window::SetBackdrop(PicturePtr picture) {
  backdrop_ = std::move(picture);
  Refresh(true);
}

void Window::Refresh(bool) { Invalidate(Rect{0, 0, bounds_.Width, bounds_.Height}, -1); }

void Window::RefreshRect(int x, int y, int width, int height, bool) { Invalidate(Rect{x, y, width, height}, -1); }

// fromIndex -1 means the window background and every canvas over the area. A creation index means
// only that control's layer and the layers painted after it.
void Window::Invalidate(const Rect& area, int fromIndex) {
  // What the surface does not hold is never painted.
  Rect r = area.Intersection(backingArea_);
  if (r.IsEmpty()) return;
  // An area already covered from as low a layer needs nothing new; areas the
  // new one covers from as low a layer are dropped. Layers compare by paint
  // order, which differs from creation order where a child was made after a
  // later sibling of its parent.
  auto layer = [this](int from) { return from < 0 ? -1 : PaintPosition(from); };
  // covers(a, b) holds when an area starting at a repaints at least what one starting at b would.
  // An a of -1 covers anything; otherwise a must not come later than b in paint order.
  auto covers = [&](int lowFrom, int from) { return lowFrom < 0 || (from >= 0 && layer(lowFrom) <= layer(from)); };
  for (const Area& a : invalid_)
    if (covers(a.fromIndex, fromIndex) && a.rect.Contains(r)) return;
  invalid_.erase(std::remove_if(invalid_.begin(), invalid_.end(),
                                [&](const Area& a) { return covers(fromIndex, a.fromIndex) && r.Contains(a.rect); }),
                 invalid_.end());
  invalid_.push_back(Area{r, fromIndex});
  // Past eight areas, all are merged into their bounding box at the lowest layer among them, so no
  // marked part is painted less than asked.
  if (invalid_.size() > kMaxAreas) {
    Area merged = invalid_.front();
    for (const Area& a : invalid_) {
      merged.rect = merged.rect.Union(a.rect);
      if (!covers(merged.fromIndex, a.fromIndex)) merged.fromIndex = a.fromIndex;
    }
    invalid_.assign(1, merged);
    // The merged area is painted whole, so it is shown whole.
    r = merged.rect;
  }
  // Only what is painted is shown again: a control's repaint costs its own
  // rectangle, not the window's.
  if (peer_ && visible_) peer_->ScheduleRedraw(r);
}

// Draws made straight into the surface are only presented again, not repainted.
void Window::BackingChanged(const Rect& area) {
  const Rect r = area.Intersection(backingArea_);
  if (!r.IsEmpty() && peer_ && visible_) peer_->ScheduleRedraw(r);
}

void Window::UpdateNow() {
  if (peer_ && visible_) peer_->PresentNow();
}

void Window::ReportEndWhenShown(std::string_view what, int x, int y) {
  if (!frame_log::On()) return;
  std::string line(what);
  line += ' ' + std::to_string(x) + ' ' + std::to_string(y);
  ReportEndWhenShown(line);
}

void Window::ReportEndWhenShown(std::string_view what) {
  if (!frame_log::On()) return;
  std::string line = "end ";
  line += what;
  // With a visible peer the line is printed once the current frame reaches the screen; otherwise
  // it is printed at once.
  if (peer_ && visible_)
    peer_->WhenShown([line] { frame_log::Print(line); });
  else
    frame_log::Print(line);
}

void Window::ReportEndCut(std::string_view what) {
  if (!frame_log::On()) return;
  std::string line(what);
  line += " cut";
  ReportEndWhenShown(line);
}

Rect Window::StoredArea() const {
  Rect area{0, 0, bounds_.Width, bounds_.Height};
  if (!HasBackend()) return area;
  const std::vector<ScreenInfo> screens = CurrentBackend().Screens();
  if (screens.empty()) return area;
  Rect box;
  // box starts empty and Union skips empty operands, so the first screen sets it.
  for (const ScreenInfo& s : screens) box = box.Union(s.Full());
  if (box.IsEmpty()) return area;
  // Along each side the window passes the box, the part kept is the box's
  // length, placed over the screens (within the window).
  if (area.Width > box.Width) {
    // For example, a window at Left -100 that is 3000 wide, on a box at 0 that is 1920 wide, gives
    // Left clamp(100, 0, 1080) = 100 and width 1920.
    area.Left = std::clamp(box.Left - bounds_.Left, 0, area.Width - box.Width);
    area.Width = box.Width;
  }
  if (area.Height > box.Height) {
    area.Top = std::clamp(box.Top - bounds_.Top, 0, area.Height - box.Height);
    area.Height = box.Height;
  }
  return area;
}

void Window::AllocateBacking() {
  const Rect area = StoredArea();
  int rm = std::max(1, retinaMultiple_);
  // The surface is replaced only when the stored size or the multiple changes. A shift of the
  // stored part at the same size keeps the surface, and callers invalidate to refill it.
  if (!backing_ || area.Width != backingArea_.Width || area.Height != backingArea_.Height ||
      rm != backingMultiple_) {
    if (backing_) cairo_surface_destroy(backing_);
    // The surface is in device pixels: 800 x 600 points at multiple 2 give 1600 x 1200. The device
    // scale lets drawing stay in points.
    backing_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, area.Width * rm), std::max(1, area.Height * rm));
    cairo_surface_set_device_scale(backing_, rm, rm);
    backingMultiple_ = rm;
  }
  backingArea_ = area;
}

void Window::FollowScreens(bool whenWhole) {
  // Whether the window is cut depends on its size, not its position, so a wholly stored window can
  // skip the check on a move. whenWhole forces it, for when the screens themselves may have
  // changed.
  if (!whenWhole && backingArea_.Width == bounds_.Width && backingArea_.Height == bounds_.Height) return;
  const Rect area = StoredArea();
  if (area == backingArea_) return;
  AllocateBacking();
  invalid_.clear();
  Invalidate(Rect{0, 0, bounds_.Width, bounds_.Height}, -1);
}

int Window::PaintPosition(int creationIndex) const {
  // Positions are cached by creation index and rebuilt only when the number of controls changes.
  if (paintPositions_.size() != order_.size()) {
    std::vector<Control*> paintOrder = PaintOrder();
    paintPositions_.assign(order_.size(), 0);
    for (size_t i = 0; i < paintOrder.size(); ++i) paintPositions_[paintOrder[i]->creationIndex_] = static_cast<int>(i);
  }
  return paintPositions_[creationIndex];
}

// The order is depth-first from each top-level control in creation order: a parent comes before
// its children, and a whole subtree comes before the next top-level control.
std::vector<Control*> Window::PaintOrder() const {
  std::vector<Control*> out;
  out.reserve(order_.size());
  auto visit = [&](auto& self, Control* c) -> void {
    out.push_back(c);
    for (Control* child : c->children_) self(self, child);
  };
  for (Control* c : order_)
    if (!c->parent_) visit(visit, c);
  return out;
}

Rect Window::RenderPending() {
  if (invalid_.empty()) return Rect{};
  std::vector<Area> areas;
  // Swapping empties invalid_, so invalidations made by paint handlers wait for the next pass.
  areas.swap(invalid_);
  std::vector<Control*> paintOrder = PaintOrder();
  SplitAtOpaqueCanvases(areas, paintOrder);

  Rect all;
  std::vector<Rect> windowRects;
  for (const Area& a : areas) {
    all = all.Union(a.rect);
    if (a.fromIndex < 0) windowRects.push_back(a.rect);
  }
  if (!windowRects.empty()) {
    ::fw::Graphics g(backing_, -backingArea_.Left, -backingArea_.Top, bounds_.Width, bounds_.Height);
    ClipToRects(g, windowRects);
    g.ForeColor = hasBackColor_ ? backColor_ : Color(0xFFFFFF);
    g.FillRect(0, 0, bounds_.Width, bounds_.Height);
    g.ForeColor = 0x000000;
    if (backdrop_) g.DrawPicture(backdrop_, 0, 0);
    Event_Paint(g, windowRects);
  }
  const Rect windowRect = backingArea_;
  for (Control* c : paintOrder) {
    auto* canvas = dynamic_cast<Canvas*>(c);
    if (!canvas || !c->Visible()) continue;
    Rect shown = c->VisibleBounds().Intersection(windowRect);
    if (shown.IsEmpty()) continue;
    std::vector<Rect> local;
    for (const Area& a : areas) {
      // A canvas painted before an area's starting layer is left alone there and keeps what it
      // drew earlier.
      if (a.fromIndex >= 0 && PaintPosition(c->creationIndex_) < PaintPosition(a.fromIndex)) continue;
      Rect r = a.rect.Intersection(shown);
      // Clip rectangles are moved into the canvas's own coordinates.
      if (!r.IsEmpty()) local.push_back(r.Offset(-c->Left(), -c->Top()));
    }
    if (local.empty()) continue;
    ::fw::Graphics g(backing_, c->Left() - backingArea_.Left, c->Top() - backingArea_.Top, c->Width(), c->Height());
    ClipToRects(g, local);
    if (canvas->Backdrop()) g.DrawPicture(canvas->Backdrop(), 0, 0);
    canvas->Event_Paint(g, local);
  }
  // The surface is flushed so the peer presents finished pixels.
  cairo_surface_flush(backing_);
  return all;
}

// Parts of an area under an opaque canvas are restarted at that canvas, so the window and earlier
// canvases there are skipped. For example, an area {0,0,100,100} from -1 over an opaque canvas
// {20,20,30,30} splits into the inside from the canvas, plus above {0,0,100,20}, below
// {0,50,100,50}, left {0,20,20,30} and right {50,20,50,30}, all from -1.
void Window::SplitAtOpaqueCanvases(std::vector<Area>& areas, const std::vector<Control*>& paintOrder) {
  const Rect windowRect{0, 0, bounds_.Width, bounds_.Height};
  for (Control* c : paintOrder) {
    auto* canvas = dynamic_cast<Canvas*>(c);
    if (!canvas || !canvas->Opaque || !c->Visible()) continue;
    const Rect shown = c->VisibleBounds().Intersection(windowRect);
    if (shown.IsEmpty()) continue;
    const int layer = PaintPosition(c->creationIndex_);
    std::vector<Area> out;
    out.reserve(areas.size() + 4);
    for (const Area& a : areas) {
      const Rect inside = a.rect.Intersection(shown);
      // Areas outside the canvas, or already starting at or after its layer, are kept unchanged.
      if (inside.IsEmpty() || (a.fromIndex >= 0 && PaintPosition(a.fromIndex) >= layer)) {
        out.push_back(a);
        continue;
      }
      // Inside the canvas: from the canvas up. Around it: as asked.
      out.push_back(Area{inside, c->creationIndex_});
      const Rect& r = a.rect;
      const Rect parts[4] = {
          {r.Left, r.Top, r.Width, inside.Top - r.Top},                               // above
          {r.Left, inside.Bottom(), r.Width, r.Bottom() - inside.Bottom()},           // below
          {r.Left, inside.Top, inside.Left - r.Left, inside.Height},                   // left
          {inside.Right(), inside.Top, r.Right() - inside.Right(), inside.Height},     // right
      };
      for (const Rect& p : parts)
        if (!p.IsEmpty()) out.push_back(Area{p, a.fromIndex});
    }
    areas.swap(out);
  }
}

// ---- Pointer, focus, controls ----

int Window::MouseX() const { return System::MouseX() - bounds_.Left; }
// Screen coordinates become window coordinates by subtracting the window's origin.
int Window::MouseY() const { return System::MouseY() - bounds_.Top; }

void Window::SetFocus() { SetFocusTo(nullptr); }

void Window::SetFocusTo(Control* c) {
  if (c == focus_) return;
  Control* old = focus_;
  // Focus moves before LostFocus runs. GotFocus runs only if no handler moved the focus again in
  // between.
  focus_ = c;
  if (old) old->Event_LostFocus();
  if (c && focus_ == c) c->Event_GotFocus();
}

void Window::ValidateFocus() {
  // Hidden or disabled controls give up focus and hover.
  if (focus_ && (!focus_->Visible() || !focus_->Enabled())) SetFocusTo(nullptr);
  if (hover_ && (!hover_->Visible() || !hover_->Enabled())) hover_ = nullptr;
}

void Window::Adopt(std::unique_ptr<Control> control, Control* parent) {
  Control* c = control.get();
  // A parent from another window is ignored, and the control becomes top-level.
  if (parent && parent->window_ != this) parent = nullptr;
  c->window_ = this;
  c->parent_ = parent;
  if (parent) parent->children_.push_back(c);
  c->creationIndex_ = static_cast<int>(order_.size());
  // The distances to the window's right and bottom are taken from its current size; the lock
  // layout in ApplySize starts from them.
  c->rightDistance_ = bounds_.Width - c->bounds_.Right();
  c->bottomDistance_ = bounds_.Height - c->bounds_.Bottom();
  controls_.push_back(std::move(control));
  order_.push_back(c);
  // Without a peer yet, the widget is created later, in EnsurePeer.
  if (peer_ && c->IsNative()) {
    auto& n = static_cast<NativeControl&>(*c);
    n.SetPeer(peer_->CreateNativePeer(n));
  }
  if (c->Visible()) Invalidate(c->VisibleBounds(), -1);
  // Controls added after construction open at once. During Construct, its own loop opens them.
  if (constructed_) {
    c->Event_Open();
    UpdateNativeCover();
  }
}

void Window::ControlChanged(Control& c, const Rect& before) {
  // Both the old and the new rectangles are repainted. StateChanged then reaches the control and
  // every descendant.
  Invalidate(before, -1);
  if (c.Visible()) Invalidate(c.VisibleBounds(), -1);
  ValidateFocus();
  auto notify = [](auto& self, Control& x) -> void {
    x.StateChanged();
    for (Control* child : x.children_) self(self, *child);
  };
  notify(notify, c);
  // A widget shown or moved under a later control hides as well.
  UpdateNativeCover();
}

void Window::UpdateNativeCover() {
  for (Control* n : order_) {
    if (!n->IsNative()) continue;
    auto& native = static_cast<NativeControl&>(*n);
    bool covered = false;
    bool underPressing = false;
    if (native.Visible()) {
      // The widget shows at its whole rectangle: no parent clips it.
      Rect mine = native.Bounds();
      for (Control* c : order_) {
        if (c->CreationIndex() <= native.CreationIndex() || !c->Visible()) continue;
        const auto* canvas = dynamic_cast<const Canvas*>(c);
        if (!canvas || !c->VisibleBounds().Intersects(mine)) continue;
        // A container that paints nothing shows the widget beneath it; one
        // that takes presses takes them over the widget as well.
        covered = covered || canvas->Paints();
        underPressing = underPressing || canvas->TakesPresses();
        // Once both flags are set, no further canvas can change them.
        if (covered && underPressing) break;
      }
    }
    // Changed is called only when a flag actually differs, so the peer is not updated for nothing.
    if (covered != native.covered_ || underPressing != native.underPressingCanvas_) {
      native.covered_ = covered;
      native.underPressingCanvas_ = underPressing;
      native.Changed();
    }
  }
}

Control* Window::FindControl(const std::string& name) const {
  for (Control* c : order_)
    if (c->Name() == name) return c;
  return nullptr;
}

Control* Window::HitTest(int x, int y) const {
  if (!Rect{0, 0, bounds_.Width, bounds_.Height}.Contains(x, y)) return nullptr;
  std::vector<Control*> paintOrder = PaintOrder();
  // Native widgets lie above every drawn control.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto it = paintOrder.rbegin(); it != paintOrder.rend(); ++it) {
      Control* c = *it;
      if (c->IsNative() != (pass == 0)) continue;
      // A widget hidden under a drawn control, or under a canvas that takes
      // presses, lets the pointer through to the drawn controls.
      if (c->IsNative() && !static_cast<const NativeControl*>(c)->TakesPresses()) continue;
      if (c->Visible() && c->Enabled() && c->VisibleBounds().Contains(x, y)) return c;
    }
  }
  return nullptr;
}

void Window::UpdateHover(int x, int y) {
  // While a control holds the capture, hover stays frozen.
  if (capture_) return;
  Control* h = HitTest(x, y);
  if (h == hover_) return;
  Control* old = hover_;
  hover_ = h;
  if (old) old->Event_MouseExit();
  // Enter is sent only if the Exit handler did not move the hover elsewhere.
  if (h && hover_ == h) h->Event_MouseEnter();
  if (peer_) peer_->SetCursor(hover_ ? hover_->MouseCursor() : Cursors::Standard);
}

// ---- Dispatch ----

void Window::DispatchMouseDown(int x, int y, int clickCount) {
  ++pressesDispatched_;
  UpdateHover(x, y);
  Control* c = HitTest(x, y);
  pressed_ = c;
  pressClicks_ = clickCount;
  pressed_on_window_ = c == nullptr;
  if (c) {
    // Coordinates are made relative to the control. Returning true captures the pointer, so drags
    // and the release go to this control.
    if (c->Event_MouseDown(x - c->Left(), y - c->Top())) capture_ = c;
  } else {
    Event_MouseDown(x, y);
  }
}

void Window::DispatchMouseMove(int x, int y) {
  if (capture_) {
    capture_->Event_MouseDrag(x - capture_->Left(), y - capture_->Top());
    return;
  }
  UpdateHover(x, y);
  if (hover_)
    hover_->Event_MouseMove(x - hover_->Left(), y - hover_->Top());
  else if (Rect{0, 0, bounds_.Width, bounds_.Height}.Contains(x, y))
    Event_MouseMove(x, y);
}

void Window::DispatchMouseUp(int x, int y) {
  Control* c = capture_;
  // The capture is cleared before Event_MouseUp, so that handler already runs without it.
  capture_ = nullptr;
  if (c) c->Event_MouseUp(x - c->Left(), y - c->Top());
  Control* p = pressed_;
  int clicks = pressClicks_;
  pressed_ = nullptr;
  pressClicks_ = 0;
  // A double click is delivered on release, only when the press had a click count of 2 and the
  // pointer is still over the pressed control.
  if (p && clicks == 2 && p->Visible() && p->Enabled() && p->VisibleBounds().Contains(x, y))
    p->Event_DoubleClick(x - p->Left(), y - p->Top());
  // Hover is checked again now that the capture has ended.
  UpdateHover(x, y);
}

void Window::DispatchMouseLeave() {
  if (capture_ || !hover_) return;
  Control* old = hover_;
  hover_ = nullptr;
  old->Event_MouseExit();
}

bool Window::DispatchMouseWheel(int x, int y, int deltaX, int deltaY) {
  // The wheel bubbles from the hit control up through its parents until one handles it; the window
  // gets it last.
  for (Control* c = HitTest(x, y); c; c = c->Parent())
    if (c->Event_MouseWheel(x - c->Left(), y - c->Top(), deltaX, deltaY)) return true;
  return Event_MouseWheel(x, y, deltaX, deltaY);
}

bool Window::DispatchKeyDown(const std::string& key) {
  // Focus is checked first, so a control that became hidden or disabled receives no keys.
  ValidateFocus();
  if (focus_ && focus_->Event_KeyDown(key)) return true;
  return Event_KeyDown(key);
}

void Window::DispatchMoved(int left, int top) {
  bounds_.Left = left;
  bounds_.Top = top;
  FollowScreens();
}

void Window::DispatchResizing(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == bounds_.Width && height == bounds_.Height) return;
  // During a live resize, controls are laid out and Event_Resizing fires instead of Event_Resized.
  ApplySize(width, height, true);
  if (constructed_) Event_Resizing();
}

void Window::DispatchResized(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Event_Resized fires even when the size did not change, marking the end of a resize.
  if (width != bounds_.Width || height != bounds_.Height) ApplySize(width, height, false);
  if (constructed_) Event_Resized();
}

void Window::DispatchActivate(bool active) {
  // Repeated reports, and any report after Close, are ignored.
  if (active == active_ || closed_) return;
  active_ = active;
  if (active) {
    if (Application* app = Application::Current()) app->WindowActivated(*this);
    Event_Activate();
  } else {
    Event_Deactivate();
  }
}

void Window::DispatchCloseRequest() { Close(); }

void Window::DispatchRetinaMultiple(int multiple) {
  multiple = std::max(1, multiple);
  if (multiple == retinaMultiple_) return;
  retinaMultiple_ = multiple;
  // A new multiple needs a new surface and a full repaint.
  AllocateBacking();
  invalid_.clear();
  Invalidate(Rect{0, 0, bounds_.Width, bounds_.Height}, -1);
}

void Window::DispatchFullScreenTransition(FullScreenTransition step) {
  if (FullScreenObserver) FullScreenObserver(step);
}

// ---- Menus ----

void Window::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
  menuHandlers_[itemName] = std::move(handler);
  // The application recomputes menu enabling whenever a handler is added or replaced.
  if (Application* app = Application::Current()) app->EnableMenuItems();
}

bool Window::HasMenuHandler(const std::string& itemName) const {
  auto it = menuHandlers_.find(itemName);
  // An empty function counts as no handler.
  return it != menuHandlers_.end() && it->second;
}

bool Window::HandleMenuItem(const std::string& itemName) {
  auto it = menuHandlers_.find(itemName);
  // Returns false when no handler exists, when it is empty, or when the handler itself returns
  // false.
  return it != menuHandlers_.end() && it->second && it->second();
}

}  // namespace fw
