// The headless backend: no display, no sound device, a clock that only the
// program moves. Tests install it, drive windows with the helpers of
// Input.h and read what happened from the recorders here.
//
// Time: a ManualClock (fw::Ticks, fw::Microseconds) that starts at 0. It
// moves only through Advance/AdvanceTicks and by one tick at each DoEvents
// and each UpdateNow of a shown window, so loops such as
// "while Ticks() < end: draw; UpdateNow; DoEvents" end. Timers fire in the
// order of their due times as the clock moves; timers with Period 0 fire
// once per pass of the loop.
//
// Frames: each time a shown window's surface is presented (a pass of the
// loop after a repaint request or drawing outside Paint, and every
// UpdateNow) the window's picture is captured: of a pass of the loop only
// the areas asked for change, as on a screen.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/Clock.h"
#include "framework/Picture.h"
#include "framework/ui/Application.h"
#include "framework/ui/Backend.h"

namespace fw::headless {

struct RecordedDialog {
  std::string Title;
  std::string Message;
  std::string Explanation;
  std::string ActionCaption;
  std::string CancelCaption;  // "" when the cancel button is hidden
  std::string AlternateCaption;  // "" when hidden
  Window* Within = nullptr;   // nullptr: application-modal
  DialogAnswer Answer = DialogAnswer::Cancel;
};

struct RecordedFileDialog {
  bool Save = false;
  FileDialogOptions Options;
};

struct RecordedSound {
  std::filesystem::path File;
  int Volume = 0;
};

class HeadlessWindowPeer;

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  // ---- Clock and loop ----
  ManualClock& Clock() { return clock_; }
  // Moves the clock by the time given, firing every timer that comes due on
  // the way at its due time, in order, and presenting windows.
  void Advance(int64_t milliseconds);
  void AdvanceTicks(int ticks);
  // One pass of the loop without moving the clock: due timers, idle timers,
  // repaints.
  void RunPending();
  // Runs the loop until Quit (or until nothing is left that could happen,
  // or the clock has moved by limitMs).
  int Run(Application& app) override;
  int64_t RunLimitMs = 60 * 60 * 1000;
  // Raises the application's Open (once) without running the loop.
  void Launch(Application& app) { app.DispatchOpen(); }
  // The countdown of a timer in milliseconds from now; nothing when it is off.
  std::optional<int64_t> TimerDueInMs(const Timer& t) const;

  // ---- Input state ----
  void SetPointer(int screenX, int screenY) {
    pointer_.X = screenX;
    pointer_.Y = screenY;
  }
  void SetButtonDown(bool down) { pointer_.ButtonDown = down; }
  void SetModifiers(const Modifiers& m) { modifiers_ = m; }
  Modifiers CurrentModifiers() const { return modifiers_; }
  void SetScreens(std::vector<ScreenInfo> screens) { screens_ = std::move(screens); }
  void SetProcessVisible(bool visible) { processVisible_ = visible; }
  // The retina multiple of windows shown from now on and of those shown now.
  void SetRetinaMultiple(int multiple);
  int DefaultRetinaMultiple() const { return retinaMultiple_; }

  // ---- Recorders and scripted answers ----
  std::deque<DialogAnswer> DialogAnswers;  // used in order; then Cancel (Action when no cancel button)
  std::vector<RecordedDialog> Dialogs;
  // Called with each message dialog as it shows, once it is recorded.
  std::function<void(const RecordedDialog&)> DialogShown;
  std::deque<std::optional<std::filesystem::path>> OpenFileAnswers;  // then cancelled
  std::deque<std::optional<std::filesystem::path>> SaveFileAnswers;  // then cancelled
  std::vector<RecordedFileDialog> FileDialogs;
  std::vector<RecordedSound> SoundsPlayed;
  std::vector<std::string> URLsOpened;
  // No browser takes an address (none installed, no desktop to hand it
  // to): ShowURL answers false and opens nothing.
  bool NoBrowser = false;
  PicturePtr ClipboardContent;
  int ClipboardWrites = 0;
  // Full-screen changes through the peers: the plain full screen and the
  // native one.
  int FullScreenRequests = 0;
  // A desktop that ignores requests for its own full screen.
  bool RefuseNativeFullScreen = false;
  int MenuBarChanges = 0;

  // Frames of a window: how many were presented and the last one (device
  // pixels), as a screen shows them: a pass of the loop shows anew only the
  // areas the window asked for, over the frame before; UpdateNow shows the
  // whole surface. LastFrameAreas are the areas (window points, in the
  // order asked) the last frame showed anew. KeepFrames keeps every frame
  // in AllFrames.
  int FrameCount(const Window& w) const;
  PicturePtr LastFrame(const Window& w) const;
  std::vector<Rect> LastFrameAreas(const Window& w) const;
  bool KeepFrames = false;
  std::vector<PicturePtr> AllFrames(const Window& w) const;
  // The cursor a window shows now.
  Cursors WindowCursor(const Window& w) const;

  // ---- Backend ----
  const char* Name() const override { return "headless"; }
  void StopLoop(int exitCode) override;
  void DoEvents() override;
  void ScheduleTimer(Timer& timer, int delayMs) override;
  void CancelTimer(Timer& timer) override;
  std::unique_ptr<WindowPeer> CreateWindowPeer(Window& window) override;
  void MenuBarChanged(Application&) override { ++MenuBarChanges; }
  PointerState Pointer() override { return pointer_; }
  Modifiers ModifierKeys(bool) override { return modifiers_; }
  std::vector<ScreenInfo> Screens() override { return screens_; }
  bool ProcessVisible() override { return processVisible_; }
  DialogAnswer ShowMessageDialog(const MessageDialog& dialog, Window* within) override;
  std::optional<std::filesystem::path> ShowOpenFileDialog(const FileDialogOptions& options) override;
  std::optional<std::filesystem::path> ShowSaveFileDialog(const FileDialogOptions& options) override;
  void SetClipboardPicture(const PicturePtr& picture) override;
  PicturePtr ClipboardPicture() override { return ClipboardContent; }
  bool ShowURL(const std::string& url) override;
  std::unique_ptr<SoundPeer> OpenSound(const std::filesystem::path& file) override;

  // Click counting of the input helpers (Input.h).
  struct LastPress {
    const Window* window = nullptr;
    int64_t time = -1000000000;
    int x = 0;
    int y = 0;
    int clicks = 0;
  } LastPressState;

  // For the peers.
  void PeerCreated(HeadlessWindowPeer* p) { peers_.push_back(p); }
  const std::vector<HeadlessWindowPeer*>& Peers() const { return peers_; }
  void PeerDestroyed(HeadlessWindowPeer* p);
  void RecordPlay(const std::filesystem::path& file, int volume) { SoundsPlayed.push_back({file, volume}); }
  HeadlessWindowPeer* PeerOf(const Window& w) const;

 private:
  struct Scheduled {
    Timer* timer;
    int64_t due;       // microseconds; idle timers: the time they were armed
    bool idle;
    uint64_t sequence;  // arming order, to keep equal due times in order
  };
  void Pass(bool idleToo);
  void AdvanceTo(int64_t endMicroseconds);
  void PresentWindows();
  std::optional<int64_t> NextDue() const;
  bool HasIdle() const;

  ManualClock clock_;
  std::vector<Scheduled> timers_;
  uint64_t sequence_ = 0;
  std::vector<HeadlessWindowPeer*> peers_;
  PointerState pointer_;
  Modifiers modifiers_;
  std::vector<ScreenInfo> screens_;
  bool processVisible_ = true;
  int retinaMultiple_ = 1;
  bool running_ = false;
  bool stopRequested_ = false;
  int exitCode_ = 0;
};

// Installs a fresh headless backend (replacing any backend) and returns it.
HeadlessBackend& Install();
// The installed headless backend; aborts when another (or none) is installed.
HeadlessBackend& Current();

}  // namespace fw::headless
