/*
 * Keeps a control's bounds, visibility and enabled state, and tells the owning window about
 * changes so it can repaint and lay out again. Each bounds setter first records the area the
 * control showed in, shifts the control and its children, updates the right and bottom distances
 * that the edge locks use, and then hands the old area to Window::ControlChanged. Effective
 * visibility and enabled state walk up the parent chain.
 */
#include "framework/ui/Control.h"

#include "framework/ui/Backend.h"
#include "framework/ui/Window.h"

namespace fw {

Control::Control(std::string name) : name_(std::move(name)) {}
Control::~Control() = default;

// Children move by the same amount because every Left and Top is in window coordinates. The window
// is not told here; the setters do that afterwards through BoundsChanged.
void Control::Move(int dx, int dy) {
  bounds_.Left += dx;
  bounds_.Top += dy;
  if (window_) {
    rightDistance_ = window_->Width() - bounds_.Right();
    bottomDistance_ = window_->Height() - bounds_.Bottom();
  }
  for (Control* c : children_) c->Move(dx, dy);
}

void Control::BoundsChanged(const Rect& before) {
  if (window_) {
    rightDistance_ = window_->Width() - bounds_.Right();
    bottomDistance_ = window_->Height() - bounds_.Bottom();
    window_->ControlChanged(*this, before);
  }
}

namespace {
// What a control and everything inside it covered, for repainting after a move.
Rect Extent(const Control& c) { return c.VisibleBounds(); }
}  // namespace

void Control::SetLeft(int v) {
  if (v == bounds_.Left) return;
  // The old extent is taken before the move, so the window can repaint what the control uncovers.
  // For example, Left 10 set to 30 moves the control and each child by 20.
  Rect before = Extent(*this);
  Move(v - bounds_.Left, 0);
  BoundsChanged(before);
}

void Control::SetTop(int v) {
  if (v == bounds_.Top) return;
  Rect before = Extent(*this);
  Move(0, v - bounds_.Top);
  BoundsChanged(before);
}

void Control::SetWidth(int v) {
  if (v == bounds_.Width) return;
  Rect before = Extent(*this);
  bounds_.Width = v;
  BoundsChanged(before);
}

void Control::SetHeight(int v) {
  if (v == bounds_.Height) return;
  Rect before = Extent(*this);
  bounds_.Height = v;
  BoundsChanged(before);
}

void Control::SetBounds(int left, int top, int width, int height) {
  Rect before = Extent(*this);
  Move(left - bounds_.Left, top - bounds_.Top);
  bounds_.Width = width;
  bounds_.Height = height;
  BoundsChanged(before);
}

bool Control::Visible() const { return visible_ && (!parent_ || parent_->Visible()); }

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  // A control that is already effectively hidden showed nothing, so the area it leaves is empty.
  Rect before = Visible() ? VisibleBounds() : Rect{};
  visible_ = visible;
  if (window_) window_->ControlChanged(*this, before);
}

bool Control::Enabled() const { return enabled_ && (!parent_ || parent_->Enabled()); }

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Only the state changed, not the area, so an empty rectangle is passed.
  if (window_) window_->ControlChanged(*this, Rect{});
}

void Control::SetFocus() {
  if (!window_ || !AcceptFocus || !Visible() || !Enabled()) return;
  window_->SetFocusTo(this);
}

bool Control::IsFocused() const { return window_ && window_->Focus() == this; }

void Control::SetMouseCursor(Cursors cursor) {
  cursor_ = cursor;
  if (window_ && window_->ControlUnderMouse() == this && window_->Peer()) window_->Peer()->SetCursor(cursor);
}

int Control::MouseX() const { return window_ ? window_->MouseX() : System::MouseX(); }
int Control::MouseY() const { return window_ ? window_->MouseY() : System::MouseY(); }

void Control::Refresh(bool eraseBackground) { RefreshRect(0, 0, bounds_.Width, bounds_.Height, eraseBackground); }

void Control::RefreshRect(int x, int y, int width, int height, bool eraseBackground) {
  if (!window_ || !Visible()) return;
  // Control coordinates become window coordinates: (5,5,10,10) on a control at (100,50) asks for
  // (105,55,10,10), clipped to what the parents show.
  Rect r = Rect{bounds_.Left + x, bounds_.Top + y, width, height}.Intersection(VisibleBounds());
  if (r.IsEmpty()) return;
  // The window receives -1 when the background is to be erased, and this control's creation index
  // otherwise.
  window_->Invalidate(r, eraseBackground ? -1 : creationIndex_);
}

Rect Control::VisibleBounds() const {
  Rect r = bounds_;
  // A plain intersection is enough because parent bounds are in the same window coordinates.
  for (Control* p = parent_; p; p = p->parent_) r = r.Intersection(p->bounds_);
  return r;
}

}  // namespace fw
