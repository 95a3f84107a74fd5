#include "framework/gtk/GtkWindowPeer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "framework/Clock.h"
#include "framework/gtk/GtkBackendImpl.h"
#include "framework/ui/FrameLog.h"
#include "framework/ui/Native.h"

namespace fw::gtk {

namespace {

constexpr int kMaxUnlimited = 32000;

// A frame drag after the release: the time without a new size (from the
// window manager or GTK's layout) after which the size has settled, and the
// time after which it settles even if GTK never lays out the last size given.
constexpr gint64 kDragQuietUs = 250 * 1000;
constexpr gint64 kDragLayoutWaitUs = 2000 * 1000;

GtkWindowPeer* Self(gpointer p) { return static_cast<GtkWindowPeer*>(p); }

// The game lays its native controls out at the small sizes of a classic
// desktop (popups 20 points high, buttons 18): the theme's paddings and
// minimum heights, meant for larger widgets, are taken out so the widgets
// keep to their rectangles. Installed once for the screen.
void CompactNativeStyle() {
  static bool done = false;
  if (done) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return;
  done = true;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  ".tessora-native, .tessora-native * {"
                                  " min-height: 0; min-width: 0; margin: 0;"
                                  " padding-top: 0; padding-bottom: 0; }"
                                  "button.tessora-native, .tessora-native button {"
                                  " padding-left: 4px; padding-right: 4px; }"
                                  ".tessora-native check { min-height: 12px; min-width: 12px; margin-right: 3px; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

}  // namespace

GtkWindowPeer::GtkWindowPeer(Window& window) : window_(window) {
  toplevel_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(toplevel_);
  // Positions name the content's corner, not the frame's: what is read back
  // is what was written, so stored bounds do not creep from run to run.
  gtk_window_set_gravity(GTK_WINDOW(toplevel_), GDK_GRAVITY_STATIC);
  if (GtkBackendImpl* b = GtkBackendImpl::Instance(); b && b->App()) {
    if (g_application_get_is_registered(G_APPLICATION(b->App())))
      gtk_window_set_application(GTK_WINDOW(toplevel_), b->App());
  }

  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  menuBar_ = gtk_menu_bar_new();
  overlay_ = gtk_overlay_new();
  area_ = gtk_drawing_area_new();
  fixed_ = gtk_fixed_new();
  gtk_widget_set_can_focus(area_, TRUE);
  gtk_widget_set_hexpand(area_, TRUE);
  gtk_widget_set_vexpand(area_, TRUE);
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                   GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                   GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
  gtk_container_add(GTK_CONTAINER(overlay_), area_);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), fixed_);
  // The layer of native controls lets every event outside them through.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), fixed_, TRUE);
  gtk_widget_set_halign(fixed_, GTK_ALIGN_FILL);
  gtk_widget_set_valign(fixed_, GTK_ALIGN_FILL);
  gtk_box_pack_start(GTK_BOX(box_), menuBar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_), overlay_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(toplevel_), box_);
  gtk_widget_show(area_);
  gtk_widget_show(fixed_);
  gtk_widget_show(overlay_);
  gtk_widget_show(box_);

  g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(OnButton), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(OnButton), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(area_, "enter-notify-event", G_CALLBACK(OnCrossing), this);
  g_signal_connect(area_, "leave-notify-event", G_CALLBACK(OnCrossing), this);
  g_signal_connect(area_, "scroll-event", G_CALLBACK(OnScroll), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(OnSizeAllocate), this);
  g_signal_connect(toplevel_, "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(toplevel_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(toplevel_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(toplevel_, "window-state-event", G_CALLBACK(OnWindowState), this);
  g_signal_connect(toplevel_, "notify::is-active", G_CALLBACK(OnActiveChanged), this);
  g_signal_connect(toplevel_, "notify::scale-factor", G_CALLBACK(OnScaleChanged), this);
  // The help tags of the drawn controls show as tooltips.
  gtk_widget_set_has_tooltip(area_, TRUE);
  g_signal_connect(area_, "query-tooltip",
                   G_CALLBACK(+[](GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tooltip, gpointer p) -> gboolean {
                     auto* self = static_cast<GtkWindowPeer*>(p);
                     if (self->closed_) return FALSE;
                     Control* c = self->window_.HitTest(x, y);
                     if (c == nullptr || c->HelpTag.empty()) return FALSE;
                     gtk_tooltip_set_text(tooltip, c->HelpTag.c_str());
                     return TRUE;
                   }),
                   this);

  RebuildMenuBar();
  if (GtkBackendImpl* b = GtkBackendImpl::Instance()) b->PeerCreated(this);
}

GtkWindowPeer::~GtkWindowPeer() {
  Close();
  if (GtkBackendImpl* b = GtkBackendImpl::Instance()) b->PeerDestroyed(this);
}

void GtkWindowPeer::Close() {
  if (closed_) return;
  closed_ = true;
  if (resizeWatch_) g_source_remove(resizeWatch_);
  resizeWatch_ = 0;
  if (didTimeout_) g_source_remove(didTimeout_);
  didTimeout_ = 0;
  if (redrawIdle_) g_source_remove(redrawIdle_);
  redrawIdle_ = 0;
  DropWantedRedraw();
  whenShown_.clear();
  if (afterPaintClock_) {
    g_signal_handler_disconnect(afterPaintClock_, afterPaintHandler_);
    g_object_unref(afterPaintClock_);
    afterPaintClock_ = nullptr;
  }
  // No signal may reach the model after this.
  g_signal_handlers_disconnect_by_data(area_, this);
  g_signal_handlers_disconnect_by_data(toplevel_, this);
  gtk_widget_destroy(toplevel_);
  g_object_unref(toplevel_);
  if (cursor_) g_object_unref(cursor_);
  cursor_ = nullptr;
  ForgetMonitor();
  // Off the screen now, not at the next turn of the loop: at quit the loop
  // ends and the files are written before it would turn again.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  if (GtkBackendImpl* b = GtkBackendImpl::Instance()) b->ScheduleActivationCheck();
}

bool GtkWindowPeer::IsShownOnScreen() const {
  if (closed_ || !gtk_widget_get_mapped(toplevel_)) return false;
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  return gw && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_ICONIFIED) == 0;
}

void GtkWindowPeer::Show() {
  if (closed_) return;
  if (GtkBackendImpl* b = GtkBackendImpl::Instance(); b && b->App() && !gtk_window_get_application(Toplevel()) &&
                                                      g_application_get_is_registered(G_APPLICATION(b->App())))
    gtk_window_set_application(Toplevel(), b->App());
  if (!framesSet_) {
    // The frame's buttons, once, on the realised window.
    framesSet_ = true;
    gtk_window_set_deletable(Toplevel(), window_.CloseButton);
    gtk_widget_realize(toplevel_);
    if (GdkWindow* gw = gtk_widget_get_window(toplevel_)) {
      // Listed one by one: window managers differ on "all but these".
      int kept = GDK_FUNC_RESIZE | GDK_FUNC_MOVE;
      if (window_.MinimizeButton) kept |= GDK_FUNC_MINIMIZE;
      if (window_.MaximizeButton) kept |= GDK_FUNC_MAXIMIZE;
      if (window_.CloseButton) kept |= GDK_FUNC_CLOSE;
      bool removed = !window_.MinimizeButton || !window_.MaximizeButton || !window_.CloseButton;
      if (removed) gdk_window_set_functions(gw, static_cast<GdkWMFunction>(kept));
    }
  }
  gtk_widget_show(toplevel_);
  gtk_window_present(Toplevel());
  gtk_widget_grab_focus(area_);
}

void GtkWindowPeer::Hide() {
  if (closed_) return;
  gtk_widget_hide(toplevel_);
  // Off the screen now: a quit writes its files before the loop turns again.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

void GtkWindowPeer::SetTitle(const std::string& title) {
  if (!closed_) gtk_window_set_title(Toplevel(), title.c_str());
}

void GtkWindowPeer::ContentOffset(int* x, int* y) const {
  *x = 0;
  *y = 0;
  if (gtk_widget_get_realized(area_) && gtk_widget_get_realized(toplevel_)) {
    gtk_widget_translate_coordinates(area_, toplevel_, 0, 0, x, y);
    return;
  }
  if (menuBarVisible_ && gtk_widget_get_visible(menuBar_)) {
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(menuBar_, &minimum, &natural);
    *y = natural;
  }
}

void GtkWindowPeer::SetBounds(const Rect& bounds) {
  if (closed_) return;
  int ox = 0, oy = 0;
  ContentOffset(&ox, &oy);
  gtk_window_move(Toplevel(), bounds.Left - ox, bounds.Top - oy);
  gtk_window_resize(Toplevel(), std::max(1, bounds.Width + ox), std::max(1, bounds.Height + oy));
}

void GtkWindowPeer::ApplyGeometryHints() {
  if (closed_) return;
  int ox = 0, oy = 0;
  ContentOffset(&ox, &oy);
  GdkGeometry hints{};
  int mask = 0;
  // The minimum belongs to the drawing area alone: as its size request the
  // toolkit adds the menu bar whenever it shows (and leaves it out when it
  // hides), so no offset measured at a moment when the bar had not been laid
  // out yet (at the first start, on leaving full screen) can shrink it.
  gtk_widget_set_size_request(overlay_, minWidth_ > 0 ? minWidth_ : -1, minHeight_ > 0 ? minHeight_ : -1);
  // Without a limit of its own, the window is asked to stay within the
  // screens' bounding box: no screen shows more. A window manager may give
  // more all the same; the window then keeps only what the screens show.
  Rect box;
  if (GtkBackendImpl* b = GtkBackendImpl::Instance())
    for (const ScreenInfo& s : b->Screens()) box = box.Union(s.Full());
  const bool ownWidth = maxWidth_ > 0 && maxWidth_ < kMaxUnlimited;
  const bool ownHeight = maxHeight_ > 0 && maxHeight_ < kMaxUnlimited;
  if (ownWidth || ownHeight || !box.IsEmpty()) {
    hints.max_width = ownWidth ? maxWidth_ + ox : !box.IsEmpty() ? box.Width : G_MAXSHORT;
    hints.max_height = ownHeight ? maxHeight_ + oy : !box.IsEmpty() ? box.Height : G_MAXSHORT;
    // Never below the minimum (a screen smaller than the window's minimum).
    hints.max_width = std::max(hints.max_width, minWidth_ + ox);
    hints.max_height = std::max(hints.max_height, minHeight_ + oy);
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(Toplevel(), nullptr, &hints, static_cast<GdkWindowHints>(mask));
}

void GtkWindowPeer::SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  minWidth_ = minWidth;
  minHeight_ = minHeight;
  maxWidth_ = maxWidth;
  maxHeight_ = maxHeight;
  ApplyGeometryHints();
}

void GtkWindowPeer::SetFullScreen(bool on) {
  if (closed_) return;
  if (on) plainFullScreen_ = true;
  if (on)
    gtk_window_fullscreen(Toplevel());
  else
    gtk_window_unfullscreen(Toplevel());
}

void GtkWindowPeer::SetMenuBarVisible(bool visible) {
  menuBarVisible_ = visible;
  if (closed_) return;
  RebuildMenuBar();
}

void GtkWindowPeer::SendWillEnterOnce() {
  if (willEnterSent_ || plainFullScreen_) return;
  willEnterSent_ = true;
  willExitSent_ = false;
  window_.DispatchFullScreenTransition(FullScreenTransition::WillEnter);
}

void GtkWindowPeer::ToggleNativeFullScreen() {
  if (closed_) return;
  plainFullScreen_ = false;
  if (fullScreenState_) {
    if (!willExitSent_) {
      willExitSent_ = true;
      window_.DispatchFullScreenTransition(FullScreenTransition::WillExit);
    }
    gtk_window_unfullscreen(Toplevel());
  } else {
    // The model still holds the windowed bounds here, which the observer
    // stores before the window grows.
    SendWillEnterOnce();
    gtk_window_fullscreen(Toplevel());
  }
}

bool GtkWindowPeer::IsNativeFullScreen() const { return !closed_ && fullScreenState_ && !plainFullScreen_; }

void GtkWindowPeer::ScheduleRedraw(const Rect& area) {
  if (closed_ || area.IsEmpty() || !gtk_widget_get_realized(area_)) return;
  // Shown once the code that drew has returned to the loop, unless a
  // presentation showed the change by then: a loop that draws, presents and
  // lets events run would otherwise present the same picture again within
  // the same refresh of the display. Only the areas asked for are shown
  // again (the drawing area's coordinates are the window's): a glowing
  // button costs its own rectangle, not the window's.
  if (!redrawWanted_) redrawWanted_ = cairo_region_create();
  const cairo_rectangle_int_t r{area.Left, area.Top, area.Width, area.Height};
  cairo_region_union_rectangle(redrawWanted_, &r);
  if (!redrawIdle_) redrawIdle_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, OnRedrawIdle, this, nullptr);
}

void GtkWindowPeer::DropWantedRedraw() {
  if (redrawWanted_) cairo_region_destroy(redrawWanted_);
  redrawWanted_ = nullptr;
}

gboolean GtkWindowPeer::OnRedrawIdle(gpointer p) {
  GtkWindowPeer* self = Self(p);
  self->redrawIdle_ = 0;
  if (!self->redrawWanted_ || self->closed_) return G_SOURCE_REMOVE;
  if (!self->PresentWanted()) {
    self->QueueGtkDraw(self->redrawWanted_);
    self->DropWantedRedraw();
  }
  return G_SOURCE_REMOVE;
}

void GtkWindowPeer::QueueGtkDraw(cairo_region_t* region) {
  // An empty region brings no paint, so nothing may wait for one.
  if (cairo_region_is_empty(region)) return;
  gtk_widget_queue_draw_region(area_, region);
  if (!whenShown_.empty()) paintAwaited_ = true;
}

void GtkWindowPeer::WhenShown(std::function<void()> done) {
  if (closed_) return;
  whenShown_.push_back(std::move(done));
  GdkFrameClock* clock = gtk_widget_get_frame_clock(toplevel_);
  if (!clock) {
    // Not realized: nothing is on the screen, nothing waits.
    RunWhenShown();
    return;
  }
  if (!afterPaintClock_) {
    afterPaintClock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
    afterPaintHandler_ = g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), this);
  }
  // A paint of GTK's now: it shows whatever GTK has been asked to draw so
  // far (native controls shown or hidden included).
  paintAwaited_ = true;
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

void GtkWindowPeer::OnAfterPaint(GdkFrameClock*, gpointer p) {
  GtkWindowPeer* self = Self(p);
  self->paintAwaited_ = false;
  self->RunWhenShown();
}

void GtkWindowPeer::RunWhenShown() {
  if (whenShown_.empty() || paintAwaited_ || redrawWanted_) return;
  // The X server has drawn all of it before anyone hears of it.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
  std::vector<std::function<void()>> done;
  done.swap(whenShown_);
  for (const auto& d : done) d();
}

cairo_region_t* GtkWindowPeer::TakeWantedRedraw() {
  cairo_region_t* wanted = redrawWanted_ ? redrawWanted_ : cairo_region_create();
  redrawWanted_ = nullptr;
  return wanted;
}

bool GtkWindowPeer::PresentWanted() {
  // GTK's own paint of a region costs its frame clock's phases and a walk of
  // the whole widget tree over it (the toplevel's background, the box, the
  // layers), several times what the region's pixels cost. A region that
  // no native control touches holds nothing but the backing surface, which
  // is shown directly, once per refresh of the display at most; otherwise
  // GTK draws it, native controls and all. So does a refresh in which a
  // loop presented its frame. A direct showing never holds back such a
  // loop's next frame: it keeps its own pace.
  if (!IsShownOnScreen() || !gtk_widget_get_mapped(area_)) return false;
  const int rate = MonitorRefreshRate();
  pacer_.SetRefreshRate(rate);
  areasPacer_.SetRefreshRate(rate);
  const int64_t now = Microseconds();
  if (pacer_.WaitBeforeFrame(now) > 0 || areasPacer_.WaitBeforeFrame(now) > 0) return false;
  const Rect shown = ShownArea();
  const cairo_rectangle_int_t s{shown.Left, shown.Top, shown.Width, shown.Height};
  cairo_region_t* inside = cairo_region_copy(redrawWanted_);
  cairo_region_intersect_rectangle(inside, &s);
  bool touchesNative = false;
  for (const auto& [widget, n] : drawnNatives_) {
    const cairo_rectangle_int_t r{n.drawn.Left, n.drawn.Top, n.drawn.Width, n.drawn.Height};
    touchesNative = touchesNative || cairo_region_contains_rectangle(inside, &r) != CAIRO_REGION_OVERLAP_OUT;
  }
  cairo_region_destroy(inside);
  if (touchesNative) return false;
  // The areas are taken before the paint: what the paint itself asks for
  // is shown by the next presentation.
  cairo_region_t* region = TakeWantedRedraw();
  cairo_region_intersect_rectangle(region, &s);
  if (!cairo_region_is_empty(region)) {
    areasPacer_.FramePresented(now);
    window_.RenderPending();
    if (!PaintRegion(region)) QueueGtkDraw(region);
  }
  cairo_region_destroy(region);
  RunWhenShown();
  return true;
}

Rect GtkWindowPeer::ShownArea() const {
  GtkAllocation a;
  gtk_widget_get_allocation(area_, &a);
  Rect shown{0, 0, a.width, a.height};
  if (const Rect stored = window_.BackingArea(); stored.Width < window_.Width() || stored.Height < window_.Height())
    shown = shown.Intersection(stored);
  return shown;
}

void GtkWindowPeer::NativeDrawn(GtkWidget* widget) {
  if (closed_ || !gtk_widget_get_realized(area_)) return;
  // The drawn area: the widget's allocation and what it draws beyond it
  // (shadows, focus rings), in the drawing area's points.
  GtkAllocation ca, clip;
  gtk_widget_get_allocation(widget, &ca);
  gtk_widget_get_clip(widget, &clip);
  int cx = 0, cy = 0;
  gtk_widget_translate_coordinates(widget, area_, 0, 0, &cx, &cy);
  const Rect laidOut{cx, cy, ca.width, ca.height};
  drawnNatives_[widget] = NativeArea{laidOut, Rect{cx + clip.x - ca.x, cy + clip.y - ca.y, clip.width, clip.height}};
}

void GtkWindowPeer::NativeUnmapped(GtkWidget* widget) { drawnNatives_.erase(widget); }

bool GtkWindowPeer::PaintRegion(cairo_region_t* region) {
  GdkWindow* top = gtk_widget_get_window(toplevel_);
  if (!top) return false;
  int ox = 0, oy = 0;
  ContentOffset(&ox, &oy);
  cairo_region_translate(region, ox, oy);
  GdkDrawingContext* context = gdk_window_begin_draw_frame(top, region);
  cairo_region_translate(region, -ox, -oy);
  if (!context) return false;
  cairo_t* cr = gdk_drawing_context_get_cairo_context(context);
  cairo_translate(cr, ox, oy);
  PaintBacking(cr);
  gdk_window_end_draw_frame(top, context);
  frame_log::Frame();
  gdk_display_flush(gtk_widget_get_display(toplevel_));
  return true;
}

void GtkWindowPeer::PaintBacking(cairo_t* cr) {
  cairo_surface_t* backing = window_.BackingSurface();
  if (!backing) return;
  cairo_save(cr);
  const Rect stored = window_.BackingArea();
  if (stored.Width < window_.Width() || stored.Height < window_.Height()) {
    // The part of a window beyond the screens' box, which no screen shows
    // where the window stands now, gets the window's background.
    const Color back = window_.HasBackColor() ? window_.BackColor() : Color(0xFFFFFF);
    cairo_set_source_rgb(cr, ((back >> 16) & 0xFF) / 255.0, ((back >> 8) & 0xFF) / 255.0, (back & 0xFF) / 255.0);
    cairo_paint(cr);
  }
  cairo_set_source_surface(cr, backing, stored.Left, stored.Top);
  // Device pixels map one to one: no smoothing.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
}

int GtkWindowPeer::MonitorRefreshRate() {
  // Finding the monitor asks the X server for the window's place (two round
  // trips); the monitor is kept until the window moves or changes size.
  if (!monitor_) {
    GdkWindow* top = gtk_widget_get_window(toplevel_);
    monitor_ = top ? gdk_display_get_monitor_at_window(gtk_widget_get_display(toplevel_), top) : nullptr;
    if (monitor_) g_object_ref(monitor_);
  }
  return monitor_ ? gdk_monitor_get_refresh_rate(monitor_) : 0;
}

void GtkWindowPeer::ForgetMonitor() {
  if (monitor_) g_object_unref(monitor_);
  monitor_ = nullptr;
}

int64_t GtkWindowPeer::WaitBeforeFrame() const {
  return closed_ ? 0 : pacer_.WaitBeforeFrame(Microseconds());
}

void GtkWindowPeer::PresentNow() {
  if (closed_ || !gtk_widget_get_mapped(area_)) return;
  // The display shows one frame per refresh: a second one within the same
  // refresh waits for the next. A loop that lets events run has waited in
  // DoEvents already (running them); a loop that lets nothing in waits here,
  // as it would have held its events until it ended anyway.
  pacer_.SetRefreshRate(MonitorRefreshRate());
  if (int64_t wait = pacer_.WaitBeforeFrame(Microseconds()); wait > 0) g_usleep(static_cast<gulong>(wait));
  pacer_.FramePresented(Microseconds());
  // The areas are taken before the paint: what the paint itself asks for
  // is shown by the next presentation.
  cairo_region_t* wanted = TakeWantedRedraw();
  window_.RenderPending();
  const Rect shown = ShownArea();
  const cairo_rectangle_int_t r{shown.Left, shown.Top, shown.Width, shown.Height};
  cairo_region_t* region = cairo_region_create_rectangle(&r);
  // A native control that GTK has drawn lies above the drawing: its
  // rectangle is left alone, and what changed where it draws (its shadows
  // too, which this frame paints over) GTK shows at its next paint, the
  // control on top. One shown since it was last drawn (a loop that lets no
  // events run draws none) gets the drawing until GTK draws it.
  cairo_region_t* toGtk = cairo_region_create();
  for (const auto& [widget, n] : drawnNatives_) {
    const cairo_rectangle_int_t laidOut{n.laidOut.Left, n.laidOut.Top, n.laidOut.Width, n.laidOut.Height};
    const cairo_rectangle_int_t drawn{n.drawn.Left, n.drawn.Top, n.drawn.Width, n.drawn.Height};
    cairo_region_subtract_rectangle(region, &laidOut);
    cairo_region_union_rectangle(toGtk, &drawn);
  }
  if (PaintRegion(region)) {
    cairo_region_intersect(toGtk, wanted);
    cairo_region_subtract(wanted, region);
    cairo_region_union(wanted, toGtk);
  }
  if (!cairo_region_is_empty(wanted)) QueueGtkDraw(wanted);
  cairo_region_destroy(toGtk);
  cairo_region_destroy(wanted);
  cairo_region_destroy(region);
  RunWhenShown();
}

int GtkWindowPeer::RetinaMultiple() const {
  if (closed_) return 1;
  return std::max(1, gtk_widget_get_scale_factor(toplevel_));
}

void GtkWindowPeer::SetCursor(Cursors cursor) {
  if (closed_) return;
  if (cursor != cursorKind_ || !cursor_) {
    if (cursor_) g_object_unref(cursor_);
    cursor_ = CursorFor(gtk_widget_get_display(toplevel_), cursor);
    cursorKind_ = cursor;
  }
  if (GdkWindow* gw = gtk_widget_get_window(area_)) gdk_window_set_cursor(gw, cursor_);
}

void GtkWindowPeer::RebuildMenuBar() {
  if (closed_) return;
  std::shared_ptr<MenuBar> model = window_.GetMenuBar();
  if (!model) {
    if (Application* app = Application::Current()) model = app->GetMenuBar();
  }
  BuildMenuBar(GTK_MENU_SHELL(menuBar_), model.get());
  bool any = model && !model->Items().empty();
  // In native full screen the menu bar hides, so that the board has the
  // whole screen; its shortcuts still work.
  gtk_widget_set_visible(menuBar_, any && menuBarVisible_ && !IsNativeFullScreen());
  ApplyGeometryHints();
}

// ---- Geometry ----

bool GtkWindowPeer::ButtonHeld() const {
  GdkDisplay* display = gtk_widget_get_display(toplevel_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr, &mask);
  // Any button: window managers resize with the first or, with Alt, another.
  return (mask & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) != 0;
}

void GtkWindowPeer::SyncGeometry() {
  if (closed_) return;
  GdkWindow* top = gtk_widget_get_window(toplevel_);
  if (!top || !gtk_widget_get_realized(area_)) return;
  GdkWindowState state = gdk_window_get_state(top);
  // A full screen the window manager started on its own: tell the observer
  // before the model sees the new place and size.
  if ((state & GDK_WINDOW_STATE_FULLSCREEN) && !fullScreenState_) SendWillEnterOnce();
  int x = 0, y = 0;
  gdk_window_get_origin(top, &x, &y);
  int ox = 0, oy = 0;
  ContentOffset(&ox, &oy);
  x += ox;
  y += oy;
  if (x != window_.Left() || y != window_.Top()) window_.DispatchMoved(x, y);
  GtkAllocation a;
  gtk_widget_get_allocation(area_, &a);
  if (a.width <= 1 && a.height <= 1) return;
  if (a.width == window_.Width() && a.height == window_.Height()) return;
  if (pendingDid_) {
    window_.DispatchResized(a.width, a.height);
    // Did-enter once the window covers its monitor, did-exit once it no
    // longer does (the menu bar showing or hiding changes the size too).
    GdkRectangle screen{};
    if (GdkMonitor* m = gdk_display_get_monitor_at_window(gtk_widget_get_display(toplevel_), top))
      gdk_monitor_get_geometry(m, &screen);
    bool covers = gdk_window_get_width(top) >= screen.width && gdk_window_get_height(top) >= screen.height;
    if (covers == (pendingDid_ == 1)) FlushPendingDid();
    return;
  }
  if (resizeWatch_ || (ButtonHeld() && !(state & GDK_WINDOW_STATE_FULLSCREEN))) {
    // The user drags the frame: steps now, the settled size once the drag
    // is over (sizes that arrive late are still steps of it).
    window_.DispatchResizing(a.width, a.height);
    if (!resizeWatch_) resizeWatch_ = g_timeout_add(50, OnResizeWatch, this);
  } else {
    window_.DispatchResized(a.width, a.height);
  }
}

bool GtkWindowPeer::DragSizeSettled() const {
  // The window manager answers the release with the drag's last size, or
  // with nothing when that size is the one it already gave; on a busy
  // machine that answer comes late. So the size has settled once none came
  // for a while, counted from the last size given or laid out: the window
  // manager may hold its next size until the program has shown the last one.
  const gint64 quiet = g_get_monotonic_time() - lastSizeStep_;
  if (quiet < kDragQuietUs) return false;
  // A round trip to the X server: a size it sent before is then queued
  // here, and waits to be handled.
  gdk_display_sync(gtk_widget_get_display(toplevel_));
  if (gdk_events_pending()) return false;
  // GTK lays a size out in a frame of its own, which a busy program reaches
  // late: until then the content still has the size before.
  GdkWindow* top = gtk_widget_get_window(toplevel_);
  const bool laidOut = gtk_widget_get_allocated_width(toplevel_) == gdk_window_get_width(top) &&
                       gtk_widget_get_allocated_height(toplevel_) == gdk_window_get_height(top);
  return laidOut || quiet >= kDragLayoutWaitUs;
}

gboolean GtkWindowPeer::OnResizeWatch(gpointer p) {
  GtkWindowPeer* self = Self(p);
  if (self->ButtonHeld() || !self->DragSizeSettled()) return G_SOURCE_CONTINUE;
  self->resizeWatch_ = 0;
  GtkAllocation a;
  gtk_widget_get_allocation(self->area_, &a);
  self->window_.DispatchResized(a.width, a.height);
  return G_SOURCE_REMOVE;
}

void GtkWindowPeer::FlushPendingDid() {
  if (didTimeout_) g_source_remove(didTimeout_);
  didTimeout_ = 0;
  int pending = pendingDid_;
  pendingDid_ = 0;
  if (pending == 1) window_.DispatchFullScreenTransition(FullScreenTransition::DidEnter);
  if (pending == 2) window_.DispatchFullScreenTransition(FullScreenTransition::DidExit);
}

gboolean GtkWindowPeer::OnDidTimeout(gpointer p) {
  GtkWindowPeer* self = Self(p);
  self->didTimeout_ = 0;
  // The size did not change (or the change never came): report anyway.
  self->FlushPendingDid();
  return G_SOURCE_REMOVE;
}

gboolean GtkWindowPeer::OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer p) {
  Self(p)->lastSizeStep_ = g_get_monotonic_time();
  // Moved or resized: perhaps onto another monitor.
  Self(p)->ForgetMonitor();
  Self(p)->SyncGeometry();
  return FALSE;
}

void GtkWindowPeer::OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer p) {
  GtkWindowPeer* self = Self(p);
  if (allocation->width != self->laidOutWidth_ || allocation->height != self->laidOutHeight_) {
    self->laidOutWidth_ = allocation->width;
    self->laidOutHeight_ = allocation->height;
    self->lastSizeStep_ = g_get_monotonic_time();
  }
  self->SyncGeometry();
}

gboolean GtkWindowPeer::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer p) {
  GtkWindowPeer* self = Self(p);
  if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
    if (GtkBackendImpl* b = GtkBackendImpl::Instance()) b->ScheduleActivationCheck();
  }
  if (!(event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)) return FALSE;
  bool on = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (on == self->fullScreenState_) return FALSE;
  if (self->plainFullScreen_) {
    // The plain full screen reports no steps; it ends when the state does.
    self->fullScreenState_ = on;
    if (!on) self->plainFullScreen_ = false;
    return FALSE;
  }
  // A step still waiting for its size is reported before the next one.
  if (self->pendingDid_) self->FlushPendingDid();
  if (on) {
    self->SendWillEnterOnce();
    self->fullScreenState_ = true;
    self->pendingDid_ = 1;
  } else {
    if (!self->willExitSent_) self->window_.DispatchFullScreenTransition(FullScreenTransition::WillExit);
    self->fullScreenState_ = false;
    self->willEnterSent_ = false;
    self->willExitSent_ = false;
    self->pendingDid_ = 2;
  }
  self->RebuildMenuBar();
  self->didTimeout_ = g_timeout_add(500, OnDidTimeout, self);
  return FALSE;
}

void GtkWindowPeer::OnActiveChanged(GObject*, GParamSpec*, gpointer p) {
  GtkWindowPeer* self = Self(p);
  self->window_.DispatchActivate(gtk_window_is_active(self->Toplevel()));
  if (GtkBackendImpl* b = GtkBackendImpl::Instance()) b->ScheduleActivationCheck();
}

void GtkWindowPeer::OnScaleChanged(GObject*, GParamSpec*, gpointer p) {
  GtkWindowPeer* self = Self(p);
  self->window_.DispatchRetinaMultiple(self->RetinaMultiple());
  self->ScheduleRedraw(self->window_.BackingArea());
}

gboolean GtkWindowPeer::OnDelete(GtkWidget*, GdkEvent*, gpointer p) {
  // The model decides; closing destroys the toplevel through Close().
  Self(p)->window_.DispatchCloseRequest();
  return TRUE;
}

// ---- Drawing ----

gboolean GtkWindowPeer::OnDraw(GtkWidget*, cairo_t* cr, gpointer p) {
  GtkWindowPeer* self = Self(p);
  // The surface follows the widget's scale; a change not yet reported (a
  // move to another monitor) is caught here.
  int multiple = self->RetinaMultiple();
  if (multiple != self->window_.RetinaMultiple()) self->window_.DispatchRetinaMultiple(multiple);
  // What this draw shows needs no presentation of its own any more; what
  // the paint itself asks for is shown by the next one.
  if (self->redrawWanted_) {
    cairo_rectangle_list_t* shown = cairo_copy_clip_rectangle_list(cr);
    if (shown->status == CAIRO_STATUS_SUCCESS) {
      for (int i = 0; i < shown->num_rectangles; ++i) {
        const cairo_rectangle_t& c = shown->rectangles[i];
        const int x0 = static_cast<int>(std::ceil(c.x)), y0 = static_cast<int>(std::ceil(c.y));
        const cairo_rectangle_int_t r{x0, y0, static_cast<int>(std::floor(c.x + c.width)) - x0,
                                      static_cast<int>(std::floor(c.y + c.height)) - y0};
        if (r.width > 0 && r.height > 0) cairo_region_subtract_rectangle(self->redrawWanted_, &r);
      }
    }
    cairo_rectangle_list_destroy(shown);
    // Nothing left wanted is no region at all: a WhenShown waits for none.
    if (cairo_region_is_empty(self->redrawWanted_)) self->DropWantedRedraw();
  }
  self->window_.RenderPending();
  self->PaintBacking(cr);
  frame_log::Frame();
  return TRUE;
}

// ---- Input ----

gboolean GtkWindowPeer::OnButton(GtkWidget*, GdkEventButton* event, gpointer p) {
  GtkWindowPeer* self = Self(p);
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  int x = WholePoints(event->x);
  int y = WholePoints(event->y);
  if (event->type == GDK_BUTTON_PRESS) {
    gtk_widget_grab_focus(self->area_);
    GtkSettings* settings = gtk_widget_get_settings(self->area_);
    int doubleTime = 400, doubleDistance = 5;
    g_object_get(settings, "gtk-double-click-time", &doubleTime, "gtk-double-click-distance", &doubleDistance,
                 nullptr);
    bool again = self->clickCount_ > 0 && event->time - self->lastPressTime_ <= static_cast<guint32>(doubleTime) &&
                 std::fabs(event->x - self->lastPressX_) <= doubleDistance &&
                 std::fabs(event->y - self->lastPressY_) <= doubleDistance;
    self->clickCount_ = again ? self->clickCount_ + 1 : 1;
    self->lastPressTime_ = event->time;
    self->lastPressX_ = event->x;
    self->lastPressY_ = event->y;
    self->pressed_ = true;
    self->window_.DispatchMouseDown(x, y, self->clickCount_);
  } else if (event->type == GDK_BUTTON_RELEASE) {
    if (!self->pressed_) return TRUE;
    self->pressed_ = false;
    self->window_.DispatchMouseUp(x, y);
  }
  // GTK's own double and triple press events are covered by the count.
  return TRUE;
}

gboolean GtkWindowPeer::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer p) {
  Self(p)->window_.DispatchMouseMove(WholePoints(event->x), WholePoints(event->y));
  return TRUE;
}

gboolean GtkWindowPeer::OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer p) {
  GtkWindowPeer* self = Self(p);
  if (event->type == GDK_ENTER_NOTIFY)
    self->window_.DispatchMouseMove(WholePoints(event->x), WholePoints(event->y));
  else if (event->detail != GDK_NOTIFY_INFERIOR)
    self->window_.DispatchMouseLeave();
  return FALSE;
}

gboolean GtkWindowPeer::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer p) {
  GtkWindowPeer* self = Self(p);
  int dx = 0, dy = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP: dy = -1; break;
    case GDK_SCROLL_DOWN: dy = 1; break;
    case GDK_SCROLL_LEFT: dx = -1; break;
    case GDK_SCROLL_RIGHT: dx = 1; break;
    case GDK_SCROLL_SMOOTH:
      dx = self->wheelX_.Add(event->delta_x);
      dy = self->wheelY_.Add(event->delta_y);
      break;
  }
  if (dx != 0 || dy != 0) self->window_.DispatchMouseWheel(WholePoints(event->x), WholePoints(event->y), dx, dy);
  return TRUE;
}

gboolean GtkWindowPeer::OnKey(GtkWidget*, GdkEventKey* event, gpointer p) {
  GtkWindowPeer* self = Self(p);
  GtkBackendImpl* backend = GtkBackendImpl::Instance();
  if (backend && backend->HandleShortcutKey(event)) return TRUE;
  // Held with Ctrl, Alt or Super, a key is the menus' (mnemonics included),
  // never the game's.
  if (KeyBelongsToMenus(event->state)) return FALSE;
  // A native control with the focus keeps its keys.
  GtkWidget* focus = gtk_window_get_focus(self->Toplevel());
  if (focus && focus != self->area_ && gtk_widget_is_ancestor(focus, self->fixed_)) return FALSE;
  std::string text = KeyText(event->keyval);
  if (text.empty()) return FALSE;
  self->window_.DispatchKeyDown(text);
  // Handled or not, the key is not GTK's to move the focus with.
  return TRUE;
}

// ---- Native controls ----

namespace {

class GtkNativePeer : public NativePeer {
 public:
  GtkNativePeer(NativeControl& control, GtkWindowPeer& window) : control_(control), window_(window) {
    if (auto* b = dynamic_cast<NativeButton*>(&control)) {
      widget_ = dynamic_cast<CheckBox*>(b) ? gtk_check_button_new_with_label("") : gtk_button_new_with_label("");
      // The user's click, on either kind; a check button has turned its own
      // mark by then, and the model turns its value the same way. Setting
      // the mark in Update clicks too, which is not the user's.
      g_signal_connect(widget_, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                         auto* peer = static_cast<GtkNativePeer*>(self);
                         if (peer->updating_) return;
                         static_cast<NativeButton&>(peer->control_).Click();
                       }),
                       this);
    } else if (dynamic_cast<PopupMenu*>(&control)) {
      widget_ = gtk_combo_box_text_new();
      g_signal_connect(widget_, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer self) {
                         auto* peer = static_cast<GtkNativePeer*>(self);
                         if (peer->updating_) return;
                         static_cast<PopupMenu&>(peer->control_).SetListIndex(gtk_combo_box_get_active(c));
                       }),
                       this);
    } else {
      widget_ = gtk_label_new("");
    }
    g_object_ref_sink(widget_);
    // A click leaves the keyboard focus where it was, so that the game's
    // keys keep working after a press on a button.
    gtk_widget_set_focus_on_click(widget_, FALSE);
    css_ = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget_), GTK_STYLE_PROVIDER(css_),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_style_context_add_class(gtk_widget_get_style_context(widget_), "tessora-native");
    CompactNativeStyle();
    // Where GTK draws the widget, the window's own presentations leave the
    // screen to GTK until the widget is unmapped.
    g_signal_connect(widget_, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t*, gpointer self) -> gboolean {
                       static_cast<GtkNativePeer*>(self)->window_.NativeDrawn(w);
                       return FALSE;
                     }),
                     this);
    g_signal_connect(widget_, "unmap", G_CALLBACK(+[](GtkWidget* w, gpointer self) {
                       static_cast<GtkNativePeer*>(self)->window_.NativeUnmapped(w);
                     }),
                     this);
    // Its input windows exist once it is realized and show when it maps.
    g_signal_connect_after(widget_, "map", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                             static_cast<GtkNativePeer*>(self)->ApplyPassThrough();
                           }),
                           this);
    gtk_fixed_put(GTK_FIXED(window_.NativeLayer()), widget_, 0, 0);
  }

  ~GtkNativePeer() override {
    window_.NativeUnmapped(widget_);
    g_signal_handlers_disconnect_by_data(widget_, this);
    if (GtkWidget* parent = gtk_widget_get_parent(widget_)) gtk_container_remove(GTK_CONTAINER(parent), widget_);
    g_object_unref(widget_);
    g_object_unref(css_);
    if (captionCss_) g_object_unref(captionCss_);
  }

  void Update() override {
    updating_ = true;
    Rect r = control_.Bounds();
    if (gtk_widget_get_parent(widget_)) gtk_fixed_move(GTK_FIXED(window_.NativeLayer()), widget_, r.Left, r.Top);
    gtk_widget_set_size_request(widget_, std::max(1, r.Width), std::max(1, r.Height));
    gtk_widget_set_visible(widget_, control_.ShownOnScreen());
    gtk_widget_set_sensitive(widget_, control_.Enabled());
    ApplyPassThrough();
    if (auto* b = dynamic_cast<NativeButton*>(&control_)) {
      SetCaption(b->Caption());
      if (auto* c = dynamic_cast<CheckBox*>(b)) {
        gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(widget_), c->State() == 2);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget_), c->State() == 1);
      }
    } else if (auto* m = dynamic_cast<PopupMenu*>(&control_)) {
      std::vector<std::string> rows;
      for (int i = 0; i < m->ListCount(); ++i) rows.push_back(m->List(i));
      if (rows != rows_) {
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget_));
        for (const auto& row : rows) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget_), row.c_str());
        rows_ = rows;
      }
      gtk_combo_box_set_active(GTK_COMBO_BOX(widget_), m->ListIndex());
    } else if (auto* l = dynamic_cast<Label*>(&control_)) {
      gtk_label_set_text(GTK_LABEL(widget_), l->Text().c_str());
      gtk_label_set_line_wrap(GTK_LABEL(widget_), l->Multiline);
      gtk_label_set_selectable(GTK_LABEL(widget_), l->Selectable);
      float xalign = l->TextAlign() == 2 ? 0.5f : l->TextAlign() == 3 ? 1.0f : 0.0f;
      gtk_label_set_xalign(GTK_LABEL(widget_), xalign);
    }
    UpdateStyle();
    updating_ = false;
  }

 private:
  // Under a canvas that takes presses the widget takes none: its input
  // windows (a button's, the inner button of a popup menu) let the pointer
  // through to the drawing area, whose window hands the press to the
  // canvas. It still draws as it is.
  void ApplyPassThrough() {
    if (GdkWindow* layer = gtk_widget_get_window(window_.NativeLayer()))
      PassThrough(layer, control_.UnderPressingCanvas());
  }
  void PassThrough(GdkWindow* parent, bool through) {
    for (GList* l = gdk_window_peek_children(parent); l; l = l->next) {
      GdkWindow* child = GDK_WINDOW(l->data);
      gpointer owner = nullptr;
      gdk_window_get_user_data(child, &owner);
      if (owner && (owner == widget_ || gtk_widget_is_ancestor(GTK_WIDGET(owner), widget_)))
        gdk_window_set_pass_through(child, through);
      PassThrough(child, through);
    }
  }

  void UpdateStyle() {
    std::string css = "* {";
    if (!control_.TextFont().empty() && control_.TextFont() != "System")
      css += " font-family: \"" + control_.TextFont() + "\";";
    if (control_.TextSize() > 0) css += " font-size: " + std::to_string(static_cast<int>(control_.TextSize())) + "px;";
    if (control_.Bold()) css += " font-weight: bold;";
    if (auto* l = dynamic_cast<Label*>(&control_)) {
      char colour[16];
      g_snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(l->TextColor() & 0xFFFFFF));
      css += std::string(" color: ") + colour + ";";
    }
    css += " }";
    if (css != css_text_) {
      gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr);
      css_text_ = css;
    }
    if (auto* c = dynamic_cast<CheckBox*>(&control_)) StyleCaption(c->CaptionColor());
  }

  // GTK makes a new caption label at every setting of the caption: it is set
  // only when it changes.
  void SetCaption(const std::string& caption) {
    const gchar* now = gtk_button_get_label(GTK_BUTTON(widget_));
    if (!now || caption != now) gtk_button_set_label(GTK_BUTTON(widget_), caption.c_str());
  }

  // Only the caption takes the colour: the box keeps the theme's own, so its
  // check mark stays visible. A new label (another caption) takes it too; it
  // is known by a mark of its own, not by its address, which a label made
  // after a freed one may have again.
  void StyleCaption(Color colour) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget_));
    if (!label || !GTK_IS_LABEL(label)) return;
    if (!captionCss_) captionCss_ = gtk_css_provider_new();
    static const char kStyled[] = "tessora-caption-styled";
    if (!g_object_get_data(G_OBJECT(label), kStyled)) {
      gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(captionCss_),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      g_object_set_data(G_OBJECT(label), kStyled, GINT_TO_POINTER(1));
    }
    char css[48];
    g_snprintf(css, sizeof css, "label { color: #%06x; }", static_cast<unsigned>(colour & 0xFFFFFF));
    if (css != captionCssText_) {
      gtk_css_provider_load_from_data(captionCss_, css, -1, nullptr);
      captionCssText_ = css;
    }
  }

  NativeControl& control_;
  GtkWindowPeer& window_;
  GtkWidget* widget_ = nullptr;
  GtkCssProvider* css_ = nullptr;
  std::string css_text_;
  GtkCssProvider* captionCss_ = nullptr;
  std::string captionCssText_;
  std::vector<std::string> rows_;
  bool updating_ = false;
};

}  // namespace

std::unique_ptr<NativePeer> GtkWindowPeer::CreateNativePeer(NativeControl& control) {
  if (closed_) return nullptr;
  return std::make_unique<GtkNativePeer>(control, *this);
}

}  // namespace fw::gtk
