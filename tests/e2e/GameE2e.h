// The real game under the virtual X server of run_under_xvfb.sh: a run of
// the `tessora` binary with private HOME and XDG folders, its window found
// with xdotool, screenshots, closing through the window manager or a
// signal, and the settings it stored read back after it ended.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "E2eSupport.h"
#include "framework/Picture.h"
#include "framework/ui/Geometry.h"
#include "support/TempHome.h"

namespace e2e {

bool Xdotool(const std::vector<std::string>& args);
// The visible windows `xdotool search` finds with these criteria, every
// one of them holding. A window that goes away while xdotool looks ends it
// with an X error and no answer, as a search that finds nothing ends: such
// an answer is asked again, so that no window that stays is missed.
std::vector<std::string> SearchWindows(const std::vector<std::string>& criteria);
// The first visible window that `xdotool search` finds with these criteria,
// asked again until one shows or the deadline passes ("" then).
std::string FindWindow(const std::vector<std::string>& search, std::chrono::milliseconds timeout = std::chrono::seconds(30));
uint32_t PixelAt(const fw::PicturePtr& shot, int x, int y);
// A window the window manager is asked to show as a dialog (a message box).
bool IsDialog(const std::string& window);
// The visible game windows of a process: named "Tessora" like its message
// boxes, which are left out.
std::vector<std::string> GameWindowsOf(pid_t pid);
// The first of them, asked again until one shows or the deadline passes ("" then).
std::string FindGameWindow(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(30));
// A message box of the process (a visible window of it shown as a dialog),
// asked again until one shows or the deadline passes ("" then).
std::string FindMessageBox(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(30));
// The state letter of a process in /proc ('T' stopped, 'Z' ended), or 0
// once it is gone.
char ProcessState(pid_t pid);
// Saves a screenshot for a look into the folder TESSORA_E2E_SHOTS names,
// when it is set.
void KeepScreenshot(const fw::PicturePtr& shot, const std::string& name);
// The folder of the running test's kept pictures, beside the build's
// binaries: build/e2e-shots/<suite>.<test>. Emptied of an earlier run's
// pictures the first time a test asks for it, and made.
std::filesystem::path TestShotsFolder();
// Writes pictures into TestShotsFolder() as <name>.png and returns a text
// that names them, for the message of the check that failed: streamed into
// a failed check's message (`EXPECT_EQ(...) << KeepPictures(...)`), it runs
// only when the check fails, in any build, with no setting.
std::string KeepPictures(const std::vector<std::pair<std::string, fw::PicturePtr>>& pictures);

// What a run stored, read from its preferences file after it ended.
struct StoredSettings {
  bool found = false;
  int32_t renderResolution = 0;
  int32_t runCount = 0;
  bool fullscreen = false;
  std::string gameMode;
  std::string lastLevelKey;
  std::string gameWindowState;
  int32_t soundVolume = 0;
  std::optional<fw::Rect> gameBounds;  // the window bounds remembered under "game"
  int highscores = 0;
  std::string unlocked;  // the solved-level list as stored
};

class GameRun {
 public:
  // A fresh private home; every run of this object shares it, like the
  // launches of one player.
  GameRun();
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  const std::filesystem::path& Home() const { return home_.Path(); }
  std::filesystem::path ConfigFolder() const { return Home() / "config"; }
  std::filesystem::path CacheFolder() const { return Home() / "cache"; }
  std::filesystem::path PreferencesFile() const;

  // Starts the game and waits for its window (and its first frame) on screen.
  // A wrapper (a command that ends by running its last argument, the game)
  // may stand before the binary.
  bool Launch(const std::vector<std::string>& extraEnv = {}, const std::vector<std::string>& wrapper = {});
  // Starts the game without waiting for anything (a dialog may come first).
  bool Start(const std::vector<std::string>& extraEnv = {}, const std::vector<std::string>& wrapper = {});
  // Waits for the game's main window after Start.
  bool WaitForWindow();
  // The game's standard output (the lines it printed so far are kept).
  Child* Process() { return child_.get(); }
  const std::string& WindowId() const { return window_; }
  pid_t Pid() const { return child_ ? child_->Pid() : -1; }

  // The X window of the game (menu bar and drawing area), in screen pixels.
  fw::Rect Frame();
  // The drawing area of the window in screen pixels: the X window less the
  // menu bar above it. contentHeight is the game's own height in points.
  fw::Rect Content(int contentHeight, int scale = 1);
  // Activates the window and types keys (xdotool names).
  bool Keys(const std::vector<std::string>& keys);
  // "i" typed with Shift held: the instructions zoom in or out slowly (120
  // ticks, two seconds). Shift is let go once the game reports the zoom
  // begun ("begin instructions-zoom", the run launched with the frame log),
  // which it does as soon as it has read Shift: returns then, true when the
  // zoom it began is the slow one. The lines printed before are forgotten.
  bool SlowInstructionsKey();
  // The windows of the game's process on screen (its main window, dialogs).
  int VisibleWindows();
  // The window manager's close (Alt+F4 in openbox): the window's close box.
  bool CloseThroughWindowManager();
  void Signal(int sig);
  // The exit status once the game ended (nothing at the deadline).
  std::optional<int> WaitForExit();

  // The settings of the private home, read as the next start would read them.
  StoredSettings ReadSettings() const;

 private:
  test_support::TempFolder home_;
  std::unique_ptr<Child> child_;
  std::string window_;
};

}  // namespace e2e
