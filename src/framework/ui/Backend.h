// The seam between the toolkit-neutral UI model and a platform.
//
// A backend implements Backend (and the peers below); a program installs one
// with SetBackend before it makes windows or arms timers:
//   gtk program:  fw::SetBackend(fw::gtk::CreateBackend());
//   tests:        auto& hb = fw::headless::Install();
// The model calls the backend; the backend calls back through the public
// Dispatch* entry points of Window and Application, Timer::Fire, and the
// user-side setters of the native controls.
#pragma once

#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Picture.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/Geometry.h"
#include "framework/ui/System.h"

namespace fw {

class Application;
class NativeControl;
class Timer;
class Window;

// A native widget of a NativeControl. Update re-reads everything from the
// model (effective bounds in window points, effective visibility and
// enabled state, whether it takes presses, caption, rows, selection, value,
// text, font); it must not raise the model's events. A widget under a canvas
// that takes presses (NativeControl::UnderPressingCanvas) lets the pointer
// through to the window's drawing, which hands the press to the model.
class NativePeer {
 public:
  virtual ~NativePeer() = default;
  virtual void Update() = 0;
};

// The native side of one Window. The window calls these; the peer reports
// back through Window::Dispatch*.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  virtual void Show() = 0;  // map and raise; report activation with DispatchActivate
  virtual void Hide() = 0;
  virtual void Close() = 0;  // destroy the native window; no more dispatches
  virtual void SetTitle(const std::string& title) = 0;
  // The content rectangle in global points, as code set it.
  virtual void SetBounds(const Rect& bounds) = 0;
  virtual void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
  virtual void SetFullScreen(bool on) = 0;
  virtual void SetMenuBarVisible(bool visible) = 0;
  // Native full screen: report each step with DispatchFullScreenTransition
  // and the new size with DispatchResized.
  virtual void ToggleNativeFullScreen() = 0;
  virtual bool IsNativeFullScreen() const = 0;
  // The area (window points, within Window::BackingArea) of the surface
  // changed or is pending paint: at the next opportunity call
  // Window::RenderPending and show that area of BackingSurface() again.
  // Areas asked for before the next showing add up; the rest of the window
  // keeps what it shows.
  virtual void ScheduleRedraw(const Rect& area) = 0;
  // The same, now (UpdateNow): at most one presentation per refresh of the
  // display, a second one waiting for the next refresh.
  virtual void PresentNow() = 0;
  // Runs `done` once everything asked to be shown so far is on the screen
  // (at once where nothing waits). For the frame log's end lines.
  virtual void WhenShown(std::function<void()> done) { done(); }
  // Device pixels per point of the window's screen (at least 1).
  virtual int RetinaMultiple() const = 0;
  virtual void SetCursor(Cursors cursor) = 0;
  // Creates the widget of a native control of this window.
  virtual std::unique_ptr<NativePeer> CreateNativePeer(NativeControl& control) = 0;
};

// One loaded sound (see Sound).
class SoundPeer {
 public:
  virtual ~SoundPeer() = default;
  virtual std::unique_ptr<SoundPeer> Clone() const = 0;
  virtual void Play(int volume) = 0;  // volume 0..100
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
};

struct PointerState {
  int X = 0;  // global points
  int Y = 0;
  bool ButtonDown = false;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;

  // Event loop. Run raises app.DispatchOpen() once the loop runs, returns
  // after StopLoop. DoEvents makes one pass that waits for nothing, except
  // that after a window's presentation it runs events until the display's
  // next refresh (so an animation loop draws once per refresh).
  virtual int Run(Application& app) = 0;
  virtual void StopLoop(int exitCode) = 0;
  virtual void DoEvents() = 0;
  // The application has begun to quit, before its windows close: a backend
  // that hands later starts of the program over to this one stops doing so.
  virtual void QuitStarted() {}

  // Timers: arm a one-shot countdown of delayMs for the timer, replacing any
  // pending one; 0 = when the loop is idle. When it runs out call
  // timer.Fire(). Repeats are re-armed by the timer itself.
  virtual void ScheduleTimer(Timer& timer, int delayMs) = 0;
  virtual void CancelTimer(Timer& timer) = 0;

  virtual std::unique_ptr<WindowPeer> CreateWindowPeer(Window& window) = 0;
  // The menu bar of the application was set or one of its items changed.
  virtual void MenuBarChanged(Application& app) = 0;

  // Input state.
  virtual PointerState Pointer() = 0;
  // async True: the keys held now; False: the keys of the event in hand.
  virtual Modifiers ModifierKeys(bool async) = 0;
  virtual std::vector<ScreenInfo> Screens() = 0;
  virtual bool ProcessVisible() = 0;

  // Dialogs (modal; they return the answer).
  virtual DialogAnswer ShowMessageDialog(const MessageDialog& dialog, Window* within) = 0;
  virtual std::optional<std::filesystem::path> ShowOpenFileDialog(const FileDialogOptions& options) = 0;
  virtual std::optional<std::filesystem::path> ShowSaveFileDialog(const FileDialogOptions& options) = 0;

  // Clipboard, browser, sounds.
  virtual void SetClipboardPicture(const PicturePtr& picture) = 0;
  virtual PicturePtr ClipboardPicture() = 0;
  virtual bool ShowURL(const std::string& url) = 0;
  virtual std::unique_ptr<SoundPeer> OpenSound(const std::filesystem::path& file) = 0;
};

// Installs a backend (replacing and destroying the one before; nullptr
// removes it). Windows and timers made under the old backend must be gone.
void SetBackend(std::unique_ptr<Backend> backend);
// The installed backend; aborts with a message when there is none.
Backend& CurrentBackend();
bool HasBackend();

}  // namespace fw
