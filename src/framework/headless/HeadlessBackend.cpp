/*
 * Stands in for a desktop with no display, sound device or dialogs, driven by a simulated clock:
 * timers fire only when Advance, AdvanceTicks, DoEvents or Run move the clock past their due time,
 * and every pass ends by presenting windows into captured pictures. Window peers register with the
 * backend when built and unregister when destroyed; a backend that dies first clears their back
 * pointers. Dialogs, file choosers, URLs, clipboard writes and sound plays are recorded into
 * public lists and answered from queued answers or from defaults. A pass's capture keeps the
 * previous frame and copies in only the scheduled areas, as a screen repainting just those areas
 * would show.
 */
#include "framework/headless/HeadlessBackend.h"

#include "framework/Fonts.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "framework/ui/Application.h"
#include "framework/ui/Native.h"
#include "framework/ui/Timer.h"
#include "framework/ui/Window.h"

namespace fw::headless {
namespace {

// One refresh of a 60 Hz display, rounded up: (1000000 + 59) / 60 = 16667 µs, so 60 ticks reach at
// least a second.
constexpr int64_t kTickMicroseconds = (1000000 + 59) / 60;

class HeadlessNativePeer : public NativePeer {
 public:
  void Update() override { ++updates; }
  int updates = 0;
};

class HeadlessSoundPeer : public SoundPeer {
 public:
  explicit HeadlessSoundPeer(std::filesystem::path file) : file_(std::move(file)) {}
  std::unique_ptr<SoundPeer> Clone() const override { return std::make_unique<HeadlessSoundPeer>(file_); }
  void Play(int volume) override {
    // A play is recorded only while the current backend is the headless one; otherwise it is
    // dropped.
    if (auto* b = dynamic_cast<HeadlessBackend*>(HasBackend() ? &CurrentBackend() : nullptr)) b->RecordPlay(file_, volume);
  }
  void Stop() override {}
  // A headless play takes no time.
  bool IsPlaying() const override { return false; }

 private:
  std::filesystem::path file_;
};

// Rows are copied one by one because the stride may exceed width * 4. With no picture or no
// surface data the picture comes back unfilled.
PicturePtr Capture(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface);
  int h = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  PicturePtr pic = Picture::Create(w, h);
  if (!pic || !data) return pic;
  for (int y = 0; y < h; ++y) std::memcpy(pic->Row(y), data + static_cast<size_t>(y) * stride, static_cast<size_t>(w) * 4);
  return pic;
}

// The frame before with the areas (window points; the surface holds the
// part `stored` of the window at `multiple`) taken from the surface.
PicturePtr CaptureOver(const PicturePtr& before, cairo_surface_t* surface, const std::vector<Rect>& areas,
                       const Rect& stored, int multiple) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  PicturePtr pic = Picture::Create(w, h);
  if (!pic || !data) return pic;
  // The previous frame is copied whole first; Present calls this only when its size equals the
  // surface's, so its rows are w pixels wide.
  for (int y = 0; y < h; ++y) std::memcpy(pic->Row(y), before->ConstRow(y), static_cast<size_t>(w) * 4);
  for (const Rect& a : areas) {
    const Rect r = a.Intersection(stored).Offset(-stored.Left, -stored.Top);
    if (r.IsEmpty()) continue;
    // Areas are clipped to the stored part, moved to the surface origin and scaled: an area with
    // Left 10 and Right() 30 at multiple 2 copies pixel columns 20 to 60, clamped to the surface.
    const int x0 = std::clamp(r.Left * multiple, 0, w), x1 = std::clamp(r.Right() * multiple, 0, w);
    const int y0 = std::clamp(r.Top * multiple, 0, h), y1 = std::clamp(r.Bottom() * multiple, 0, h);
    for (int y = y0; y < y1; ++y)
      std::memcpy(reinterpret_cast<unsigned char*>(pic->Row(y)) + static_cast<size_t>(x0) * 4,
                  data + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4,
                  static_cast<size_t>(x1 - x0) * 4);
  }
  return pic;
}

}  // namespace

// ---- Window peer ----

class HeadlessWindowPeer : public WindowPeer {
 public:
  HeadlessWindowPeer(HeadlessBackend& backend, Window& window) : backend_(&backend), window_(window) {
    backend.PeerCreated(this);
  }
  ~HeadlessWindowPeer() override {
    // backend_ is null when the backend was destroyed first.
    if (backend_) backend_->PeerDestroyed(this);
  }

  // As a desktop does: the application is activated if it was not, every other active window is
  // deactivated, then this one is activated.
  void Show() override {
    shown_ = true;
    if (Application* app = Application::Current(); app && !app->IsActive()) app->DispatchActivate(true);
    for (HeadlessWindowPeer* other : backend_->Peers())
      if (other != this && other->window_.IsActive()) other->window_.DispatchActivate(false);
    window_.DispatchActivate(true);
  }
  void Hide() override {
    shown_ = false;
    if (window_.IsActive()) window_.DispatchActivate(false);
  }
  // Only marks the peer; it lives on until its owner drops it, and NeedsPresent and Present skip
  // it.
  void Close() override {
    shown_ = false;
    closed_ = true;
  }
  void SetTitle(const std::string&) override {}
  void SetBounds(const Rect&) override {}
  void SetSizeLimits(int, int, int, int) override {}
  // Plain full screen takes effect at once, with no transition steps: the bounds are saved and the
  // window fills the screen holding most of it; turning it off restores the saved bounds.
  void SetFullScreen(bool on) override {
    ++backend_->FullScreenRequests;
    if (on) {
      windowed_ = window_.Bounds();
      Rect s = ScreenOf(window_.Bounds());
      window_.DispatchMoved(s.Left, s.Top);
      window_.DispatchResized(s.Width, s.Height);
    } else {
      window_.DispatchMoved(windowed_.Left, windowed_.Top);
      window_.DispatchResized(windowed_.Width, windowed_.Height);
    }
  }
  void SetMenuBarVisible(bool) override {}
  void ToggleNativeFullScreen() override {
    ++backend_->FullScreenRequests;
    // With RefuseNativeFullScreen the request is counted but never carried out.
    if (!backend_->RefuseNativeFullScreen) ++pendingToggles_;
  }
  bool IsNativeFullScreen() const override { return native_; }
  // An empty area still marks the window for presenting, yet adds nothing to the copied areas.
  void ScheduleRedraw(const Rect& area) override {
    needsPresent_ = true;
    if (!area.IsEmpty()) scheduled_.push_back(area);
  }
  // A direct presentation captures the whole surface, then the clock moves one tick, the length of
  // one display refresh.
  void PresentNow() override {
    Present(true);
    backend_->Clock().AdvanceTicks(1);
  }
  int RetinaMultiple() const override { return backend_->DefaultRetinaMultiple(); }
  void SetCursor(Cursors cursor) override { cursor_ = cursor; }
  std::unique_ptr<NativePeer> CreateNativePeer(NativeControl&) override {
    return std::make_unique<HeadlessNativePeer>();
  }

  // The native full screen changes at the next pass of the loop, as a
  // desktop would do it, with its four steps.
  void RunPendingToggles() {
    // Two toggles in one pass enter and then exit in full; the loop stops if an observer closed
    // the window meanwhile.
    while (pendingToggles_ > 0 && !closed_) {
      --pendingToggles_;
      if (!native_) {
        window_.DispatchFullScreenTransition(FullScreenTransition::WillEnter);
        // The bounds are saved after WillEnter is dispatched, so the restored bounds are those the
        // window had once WillEnter observers ran.
        windowed_ = window_.Bounds();
        native_ = true;
        Rect s = ScreenOf(windowed_);
        window_.DispatchMoved(s.Left, s.Top);
        window_.DispatchResized(s.Width, s.Height);
        window_.DispatchFullScreenTransition(FullScreenTransition::DidEnter);
      } else {
        window_.DispatchFullScreenTransition(FullScreenTransition::WillExit);
        native_ = false;
        window_.DispatchMoved(windowed_.Left, windowed_.Top);
        window_.DispatchResized(windowed_.Width, windowed_.Height);
        window_.DispatchFullScreenTransition(FullScreenTransition::DidExit);
      }
    }
  }

  // HasPendingPaint lets a window present even when nothing called ScheduleRedraw.
  bool NeedsPresent() const { return shown_ && !closed_ && (needsPresent_ || window_.HasPendingPaint()); }
  // A pass of the loop shows what was asked for (ScheduleRedraw) over the
  // frame before, as the screen keeps it; a direct presentation (UpdateNow)
  // shows the whole surface.
  void Present(bool whole = false) {
    if (!shown_ || closed_) return;
    // What a paint asks for while it runs shows with the next frame.
    std::vector<Rect> areas;
    areas.swap(scheduled_);
    window_.RenderPending();
    needsPresent_ = false;
    ++frames_;
    cairo_surface_t* backing = window_.BackingSurface();
    const Rect stored = window_.BackingArea();
    // A whole capture is taken when asked for, when there is no previous frame, or when the
    // surface size changed (a resize or a new multiple), since CaptureOver needs equal sizes; the
    // areas are then the whole stored part.
    if (whole || !last_ || last_->Width() != cairo_image_surface_get_width(backing) ||
        last_->Height() != cairo_image_surface_get_height(backing)) {
      last_ = Capture(backing);
      lastAreas_.assign(1, stored);
    } else {
      last_ = CaptureOver(last_, backing, areas, stored, window_.RetinaMultiple());
      // Otherwise the reported areas are the scheduled ones clipped to the stored part, in window
      // points.
      lastAreas_.clear();
      for (const Rect& a : areas)
        if (Rect r = a.Intersection(stored); !r.IsEmpty()) lastAreas_.push_back(r);
    }
    if (backend_->KeepFrames) all_.push_back(last_);
  }

  Rect ScreenOf(const Rect& r) const {
    auto screens = backend_->Screens();
    if (screens.empty()) return Rect{0, 0, 1024, 768};
    const ScreenInfo* best = &screens[0];
    // bestArea starts at -1, so with no overlap anywhere the first screen wins with area 0; ties
    // keep the earlier screen.
    int bestArea = -1;
    for (const ScreenInfo& s : screens) {
      Rect i = s.Full().Intersection(r);
      int area = i.IsEmpty() ? 0 : i.Width * i.Height;
      if (area > bestArea) {
        bestArea = area;
        best = &s;
      }
    }
    return best->Full();
  }

  HeadlessBackend* backend_;
  Window& window_;
  bool shown_ = false;
  bool closed_ = false;
  bool needsPresent_ = false;
  bool native_ = false;
  int pendingToggles_ = 0;
  Rect windowed_;
  Cursors cursor_ = Cursors::Standard;
  int frames_ = 0;
  PicturePtr last_;
  std::vector<Rect> lastAreas_;
  std::vector<Rect> scheduled_;  // window points, since the last frame
  std::vector<PicturePtr> all_;
};

// ---- Backend ----

HeadlessBackend::HeadlessBackend() : clock_(0) {
  screens_.push_back(ScreenInfo{0, 0, 1280, 800, 0, 24, 1280, 776});
}

HeadlessBackend::~HeadlessBackend() {
  for (HeadlessWindowPeer* p : peers_) p->backend_ = nullptr;
}

void HeadlessBackend::PeerDestroyed(HeadlessWindowPeer* p) { peers_.erase(std::remove(peers_.begin(), peers_.end(), p), peers_.end()); }

HeadlessWindowPeer* HeadlessBackend::PeerOf(const Window& w) const {
  for (HeadlessWindowPeer* p : peers_)
    if (&p->window_ == &w) return p;
  return nullptr;
}

std::unique_ptr<WindowPeer> HeadlessBackend::CreateWindowPeer(Window& window) {
  return std::make_unique<HeadlessWindowPeer>(*this, window);
}

void HeadlessBackend::SetRetinaMultiple(int multiple) {
  retinaMultiple_ = std::max(1, multiple);
  // A copy is walked because handlers of the new multiple may create or destroy windows and so
  // change peers_.
  for (HeadlessWindowPeer* p : std::vector<HeadlessWindowPeer*>(peers_)) p->window_.DispatchRetinaMultiple(retinaMultiple_);
}

void HeadlessBackend::ScheduleTimer(Timer& timer, int delayMs) {
  // Arming again replaces the earlier entry. A delay of 0 makes an idle timer, fired by any pass
  // that runs idle timers rather than at a due time; the sequence number orders equal due times
  // and keeps timers armed during a pass out of it.
  CancelTimer(timer);
  delayMs = std::max(0, delayMs);
  timers_.push_back(Scheduled{&timer, clock_.Now() + int64_t(delayMs) * 1000, delayMs == 0, ++sequence_});
}

void HeadlessBackend::CancelTimer(Timer& timer) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Scheduled& s) { return s.timer == &timer; }),
                timers_.end());
}

std::optional<int64_t> HeadlessBackend::TimerDueInMs(const Timer& t) const {
  for (const Scheduled& s : timers_)
    if (s.timer == &t) return s.idle ? 0 : std::max<int64_t>(0, (s.due - clock_.Now() + 999) / 1000);
  return std::nullopt;
}

std::optional<int64_t> HeadlessBackend::NextDue() const {
  std::optional<int64_t> next;
  for (const Scheduled& s : timers_)
    if (!s.idle && (!next || s.due < *next)) next = s.due;
  return next;
}

bool HeadlessBackend::HasIdle() const {
  return std::any_of(timers_.begin(), timers_.end(), [](const Scheduled& s) { return s.idle; });
}

void HeadlessBackend::Pass(bool idleToo) {
  // Every timer armed from here on gets a higher sequence and waits for a later pass.
  const uint64_t passStart = sequence_;
  const int64_t now = clock_.Now();
  // Due timers in the order of their due times. The list changes under
  // every Action, so the next one is looked up afresh each time; a timer
  // armed during this pass waits for the next one.
  for (;;) {
    auto best = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->idle || it->due > now || it->sequence > passStart) continue;
      if (best == timers_.end() || it->due < best->due || (it->due == best->due && it->sequence < best->sequence))
        best = it;
    }
    if (best == timers_.end()) break;
    Timer* t = best->timer;
    timers_.erase(best);
    t->Fire();
  }
  if (idleToo) {
    // Idle timers fire in the order they were armed, as each is appended to the list.
    for (;;) {
      auto it = std::find_if(timers_.begin(), timers_.end(),
                             [&](const Scheduled& s) { return s.idle && s.sequence <= passStart; });
      if (it == timers_.end()) break;
      Timer* t = it->timer;
      timers_.erase(it);
      t->Fire();
    }
  }
  // A copy is walked because toggles dispatch events that may destroy windows; the find skips
  // peers destroyed meanwhile.
  for (HeadlessWindowPeer* p : std::vector<HeadlessWindowPeer*>(peers_))
    if (std::find(peers_.begin(), peers_.end(), p) != peers_.end()) p->RunPendingToggles();
  PresentWindows();
}

void HeadlessBackend::PresentWindows() {
  for (HeadlessWindowPeer* p : std::vector<HeadlessWindowPeer*>(peers_))
    if (std::find(peers_.begin(), peers_.end(), p) != peers_.end() && p->NeedsPresent()) p->Present();
}

void HeadlessBackend::RunPending() { Pass(true); }

void HeadlessBackend::DoEvents() {
  // The clock moves one tick first, so timers due within the next refresh fire in this pass.
  clock_.AdvanceTicks(1);
  Pass(true);
}

void HeadlessBackend::Advance(int64_t milliseconds) { AdvanceTo(clock_.Now() + std::max<int64_t>(0, milliseconds) * 1000); }

// Example: 3 ticks move the clock 50001 µs.
void HeadlessBackend::AdvanceTicks(int ticks) { AdvanceTo(clock_.Now() + std::max(0, ticks) * kTickMicroseconds); }

// The clock moves to each timer due before the end in turn, one tick at most while idle timers
// wait, so each fires at its own time; e.g. Advance(100) with a timer due at 30 ms sets 30000 µs,
// fires it, then goes on to 100000.
void HeadlessBackend::AdvanceTo(int64_t end) {
  for (;;) {
    int64_t now = clock_.Now();
    int64_t step = end;
    // max(now, ...) keeps an overdue timer from moving the clock back.
    if (auto next = NextDue(); next && *next < step) step = std::max(now, *next);
    if (HasIdle()) step = std::min(step, now + kTickMicroseconds);
    if (step > now) clock_.Set(step);
    Pass(true);
    // Timers already due that a pass armed get another pass before returning.
    if (clock_.Now() >= end) {
      auto next = NextDue();
      if (!next || *next > clock_.Now()) break;
    }
  }
}

int HeadlessBackend::Run(Application& app) {
  running_ = true;
  stopRequested_ = false;
  app.DispatchOpen();
  const int64_t limit = clock_.Now() + RunLimitMs * 1000;
  while (!stopRequested_ && !app.IsQuitting() && clock_.Now() < limit) {
    bool pending = !timers_.empty() || std::any_of(peers_.begin(), peers_.end(), [](auto* p) { return p->NeedsPresent() || p->pendingToggles_ > 0; });
    // With no timer, paint or toggle waiting, the clock would only spin to the limit.
    if (!pending) break;  // nothing could ever happen again
    int64_t now = clock_.Now();
    int64_t step = limit;
    if (auto next = NextDue(); next && *next < step) step = std::max(now, *next);
    // With idle timers waiting or no timer due before the limit, the clock moves one tick per
    // pass, like a display's refreshes.
    if (HasIdle() || step == limit) step = std::min(step, now + kTickMicroseconds);
    clock_.Set(step);
    Pass(true);
  }
  running_ = false;
  // A quitting application's code wins over the one given to StopLoop.
  return app.IsQuitting() ? app.ExitCode() : exitCode_;
}

void HeadlessBackend::StopLoop(int exitCode) {
  exitCode_ = exitCode;
  stopRequested_ = true;
}

DialogAnswer HeadlessBackend::ShowMessageDialog(const MessageDialog& d, Window* within) {
  // Without a queued answer, Cancel when the cancel button shows, else Action; a queued answer is
  // used whatever the buttons are.
  DialogAnswer answer = d.CancelButton.Visible ? DialogAnswer::Cancel : DialogAnswer::Action;
  if (!DialogAnswers.empty()) {
    answer = DialogAnswers.front();
    DialogAnswers.pop_front();
  }
  Dialogs.push_back(RecordedDialog{d.Title, d.Message, d.Explanation, d.ActionButton.Caption,
                                   d.CancelButton.Visible ? d.CancelButton.Caption : "",
                                   d.AlternateActionButton.Visible ? d.AlternateActionButton.Caption : "", within,
                                   answer});
  // The callback runs after recording, so it finds the dialog at the back of Dialogs.
  if (DialogShown) DialogShown(Dialogs.back());
  return answer;
}

std::optional<std::filesystem::path> HeadlessBackend::ShowOpenFileDialog(const FileDialogOptions& options) {
  FileDialogs.push_back(RecordedFileDialog{false, options});
  // Each call is recorded even when no answer is queued; an empty queue answers as a cancel would.
  if (OpenFileAnswers.empty()) return std::nullopt;
  auto a = OpenFileAnswers.front();
  OpenFileAnswers.pop_front();
  return a;
}

std::optional<std::filesystem::path> HeadlessBackend::ShowSaveFileDialog(const FileDialogOptions& options) {
  FileDialogs.push_back(RecordedFileDialog{true, options});
  if (SaveFileAnswers.empty()) return std::nullopt;
  auto a = SaveFileAnswers.front();
  SaveFileAnswers.pop_front();
  return a;
}

void HeadlessBackend::SetClipboardPicture(const PicturePtr& picture) {
  ClipboardContent = picture;
  ++ClipboardWrites;
}

bool HeadlessBackend::ShowURL(const std::string& url) {
  // With NoBrowser the call fails and records nothing.
  if (NoBrowser) return false;
  URLsOpened.push_back(url);
  return true;
}

std::unique_ptr<SoundPeer> HeadlessBackend::OpenSound(const std::filesystem::path& file) {
  std::error_code ec;
  // The file is only checked for being readable, never decoded, so any readable file makes a sound
  // here.
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  return std::make_unique<HeadlessSoundPeer>(file);
}

int HeadlessBackend::FrameCount(const Window& w) const {
  // A window with no peer reads as never presented: 0 frames, no picture, no areas and the
  // standard cursor.
  auto* p = PeerOf(w);
  return p ? p->frames_ : 0;
}

PicturePtr HeadlessBackend::LastFrame(const Window& w) const {
  auto* p = PeerOf(w);
  return p ? p->last_ : nullptr;
}

std::vector<Rect> HeadlessBackend::LastFrameAreas(const Window& w) const {
  HeadlessWindowPeer* p = PeerOf(w);
  return p ? p->lastAreas_ : std::vector<Rect>{};
}

std::vector<PicturePtr> HeadlessBackend::AllFrames(const Window& w) const {
  auto* p = PeerOf(w);
  return p ? p->all_ : std::vector<PicturePtr>{};
}

Cursors HeadlessBackend::WindowCursor(const Window& w) const {
  auto* p = PeerOf(w);
  return p ? p->cursor_ : Cursors::Standard;
}

HeadlessBackend& Install() {
  // Text is measured and drawn with the same faces as in the real program.
  static const bool fontsLoaded = LoadFontAliases();
  (void)fontsLoaded;
  // The old backend (and its clock) goes before the new one installs its own.
  SetBackend(nullptr);
  auto backend = std::make_unique<HeadlessBackend>();
  HeadlessBackend& ref = *backend;
  SetBackend(std::move(backend));
  return ref;
}

HeadlessBackend& Current() {
  // Aborts rather than returning, since callers receive a reference.
  auto* b = HasBackend() ? dynamic_cast<HeadlessBackend*>(&CurrentBackend()) : nullptr;
  if (!b) {
    std::fprintf(stderr, "The headless backend is not installed: call fw::headless::Install first.\n");
    std::abort();
  }
  return *b;
}

}  // namespace fw::headless
