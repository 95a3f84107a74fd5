// One framework window on GTK: a toplevel holding the in-window menu bar
// and, below it, the drawing area that shows the window's backing surface,
// with the native controls in a layer above it.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <vector>

#include "framework/gtk/GtkInput.h"
#include "framework/ui/Backend.h"
#include "framework/ui/FramePacer.h"
#include "framework/ui/Window.h"

namespace fw::gtk {

class GtkWindowPeer : public WindowPeer {
 public:
  explicit GtkWindowPeer(Window& window);
  ~GtkWindowPeer() override;

  void Show() override;
  void Hide() override;
  void Close() override;
  void SetTitle(const std::string& title) override;
  void SetBounds(const Rect& bounds) override;
  void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override;
  void SetFullScreen(bool on) override;
  void SetMenuBarVisible(bool visible) override;
  void ToggleNativeFullScreen() override;
  bool IsNativeFullScreen() const override;
  void ScheduleRedraw(const Rect& area) override;
  void PresentNow() override;
  void WhenShown(std::function<void()> done) override;
  int RetinaMultiple() const override;
  void SetCursor(Cursors cursor) override;
  std::unique_ptr<NativePeer> CreateNativePeer(NativeControl& control) override;

  Window& Model() { return window_; }
  GtkWindow* Toplevel() const { return GTK_WINDOW(toplevel_); }
  GtkWidget* NativeLayer() const { return fixed_; }
  bool IsClosed() const { return closed_; }
  bool IsShownOnScreen() const;
  // A native widget was drawn by GTK, or unmapped (or destroyed).
  void NativeDrawn(GtkWidget* widget);
  void NativeUnmapped(GtkWidget* widget);
  void RebuildMenuBar();
  // Microseconds until this window may present again: 0 unless it presented
  // directly within the display's current refresh.
  int64_t WaitBeforeFrame() const;

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static void OnSizeAllocate(GtkWidget*, GdkRectangle*, gpointer self);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void OnActiveChanged(GObject*, GParamSpec*, gpointer self);
  static void OnScaleChanged(GObject*, GParamSpec*, gpointer self);
  static gboolean OnResizeWatch(gpointer self);
  static gboolean OnDidTimeout(gpointer self);
  static gboolean OnRedrawIdle(gpointer self);
  static void OnAfterPaint(GdkFrameClock*, gpointer self);

  // Reads the content rectangle and tells the model what changed.
  void SyncGeometry();
  // The drawing area's offset inside the toplevel (the menu bar above it).
  void ContentOffset(int* x, int* y) const;
  void PaintBacking(cairo_t* cr);
  void ApplyGeometryHints();
  bool ButtonHeld() const;
  // After the release of a frame drag: whether its last size has come and
  // been laid out.
  bool DragSizeSettled() const;
  void SendWillEnterOnce();
  // The refresh rate of the monitor showing the window (millihertz, 0 unknown).
  int MonitorRefreshRate();
  void ForgetMonitor();
  // Did-enter and did-exit wait for the new size, so that the observer sees
  // the window as it now is.
  void FlushPendingDid();
  void DropWantedRedraw();
  // Shows the wanted areas at once, without GTK's paint; false when GTK has
  // to draw them (a native control touches them, the display's refresh has
  // had its frame, the window is not on screen).
  bool PresentWanted();
  // Asks GTK to draw the region; a WhenShown waits for that paint.
  void QueueGtkDraw(cairo_region_t* region);
  // Runs what waits for WhenShown once nothing is left to show.
  void RunWhenShown();
  // Takes the wanted areas (an empty region when none).
  cairo_region_t* TakeWantedRedraw();
  // The part of the drawing area the backing surface covers.
  Rect ShownArea() const;
  // A native control on screen, where GTK last drew it (drawing-area
  // points): its laid-out rectangle, and the area it drew, what it draws
  // beyond that rectangle (shadows) included. A control shown or moved since
  // counts where it was drawn, the place the screen shows it; one that GTK
  // has not drawn since it was shown has none. The one rule of both ways of
  // showing: a direct showing never paints a laid-out rectangle, and what
  // changed within a drawn area is GTK's to show, the control on top.
  struct NativeArea {
    Rect laidOut;
    Rect drawn;
  };
  // Paints the region (drawing-area points) from the backing surface onto
  // the window and shows it.
  bool PaintRegion(cairo_region_t* region);

  Window& window_;
  GtkWidget* toplevel_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* menuBar_ = nullptr;
  GtkWidget* overlay_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  bool closed_ = false;
  bool framesSet_ = false;
  bool menuBarVisible_ = true;
  int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
  // Full screen: plain (SetFullScreen) or native (ToggleNativeFullScreen,
  // or started by the window manager), and the steps reported so far.
  bool plainFullScreen_ = false;
  bool fullScreenState_ = false;
  bool willEnterSent_ = false;
  bool willExitSent_ = false;
  guint resizeWatch_ = 0;
  // When the window manager last gave a size or GTK last laid one out
  // (monotonic microseconds).
  gint64 lastSizeStep_ = 0;
  int laidOutWidth_ = 0, laidOutHeight_ = 0;
  int pendingDid_ = 0;  // 0 none, 1 did-enter, 2 did-exit
  guint didTimeout_ = 0;
  // Clicks: GTK's own double-click events come after the second press, so
  // the count is kept here.
  guint32 lastPressTime_ = 0;
  double lastPressX_ = -1000, lastPressY_ = -1000;
  int clickCount_ = 0;
  bool pressed_ = false;
  WheelAccumulator wheelX_, wheelY_;
  GdkCursor* cursor_ = nullptr;
  GdkMonitor* monitor_ = nullptr;  // the window's monitor, found when needed
  // Direct presentations (UpdateNow), one per refresh of the display.
  FramePacer pacer_;
  // Wanted areas shown without GTK's paint, one per refresh of the display.
  FramePacer areasPacer_;
  // The areas (drawing-area points) to redraw, asked of GTK at the next pass
  // of the loop, dropped when a direct presentation comes first.
  cairo_region_t* redrawWanted_ = nullptr;
  // The native widgets on screen, where GTK last drew them.
  std::map<GtkWidget*, NativeArea> drawnNatives_;
  guint redrawIdle_ = 0;
  // What waits for WhenShown, and whether a paint of GTK's is still to come
  // for it (the frame clock's after-paint tells its end).
  std::vector<std::function<void()>> whenShown_;
  bool paintAwaited_ = false;
  GdkFrameClock* afterPaintClock_ = nullptr;
  gulong afterPaintHandler_ = 0;
  Cursors cursorKind_ = Cursors::Standard;
};

}  // namespace fw::gtk
