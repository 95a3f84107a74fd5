// Helpers of the real-window tests: a child program with its standard input
// and output as pipes, running the X tools (xdotool, xclip, import), and
// screenshots.
// Every wait has a generous deadline and polls for a condition.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/Picture.h"
#include "framework/ui/Geometry.h"

namespace e2e {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kTimeout = 20s;

struct RunResult {
  int status = -1;  // exit code, or -1 when it could not run or timed out
  std::string out;
};

// Runs a program (no shell) and collects its standard output.
RunResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = kTimeout,
              const std::string& input = "");

// Polls until the condition holds; false at the deadline.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kTimeout);

class Child {
 public:
  Child() = default;
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts argv with extra "NAME=value" environment entries.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
  pid_t Pid() const { return pid_; }

  // The next output line that starts with prefix (earlier lines are kept in
  // Lines()); nothing at the deadline or when the child's output ends.
  std::optional<std::string> WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout = kTimeout);
  // Every line read so far.
  const std::vector<std::string>& Lines() const { return lines_; }
  // Forgets the lines read so far, so later waits see only new ones.
  void ClearLines();

  // One command line on the child's standard input.
  bool Send(const std::string& line);
  // Ends the child's standard input: it reads the end of the file.
  void CloseInput();
  void Signal(int sig);
  // The exit status, or nothing at the deadline (the child is then killed).
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kTimeout);

 private:
  bool ReadSome(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  size_t searched_ = 0;
  size_t received_ = 0;  // bytes read so far
  bool eof_ = false;
};

// Pastes text with Ctrl+V where the keyboard focus is, as a player pastes
// a copied path: the text is offered on the clipboard (xclip) and the call
// returns once the focused window has taken it, so that keys sent next come
// after it. A file dialog takes a pasted path whole, where typed keys race
// its completion of each folder name.
bool PasteText(const std::string& text);
// The focused text field emptied and the text pasted in: all it holds is
// selected (Ctrl+A) and the paste replaces it. A file dialog's location
// field may hold a name the dialog put there itself (its completion of the
// folder it shows), which a pasted path would otherwise follow.
bool PasteIntoEmptiedField(const std::string& text);

// The whole virtual screen, read straight from the X server (within
// milliseconds): a look at an end state. TESSORA_E2E_IMPORT_SHOTS=1 takes it
// with the X tools instead (import saves a PNG file that is read back, a
// tenth of a second and more), TESSORA_E2E_SHOT_DELAY_MS=n takes it n ms
// later: the tests' waits checked as on a slower machine.
fw::PicturePtr Screenshot();
// Read straight from the X server whatever the settings: a look at one
// moment of an animation. TESSORA_E2E_SHOT_DELAY_MS=n takes it n ms later
// too, as a slower machine would look later into the animation.
fw::PicturePtr ScreenshotAtOnce();
// Read straight from the X server, whatever the settings above: only for a
// look whose moment the test chooses inside an animation shorter than a
// slower machine's look, so that a later look would test another moment.
fw::PicturePtr ScreenshotThisInstant();

// The place and size of an X window on the screen, in screen pixels.
fw::Rect WindowFrame(const std::string& window);

// The menu that popped up from the menu bar of the process: a visible window
// of it beside its main window (a menu shows in a window of its own), asked
// again until one shows; nothing at the deadline.
std::optional<fw::Rect> PoppedUpMenu(pid_t pid, const std::string& mainWindow);
// The darkest grey (the mean of red, green and blue) of each line of text
// in an open menu, top to bottom. A line is a run of pixel rows inside the
// menu's frame with a pixel darker than the separators: the toolkit prints
// an enabled item's caption in dark ink (about 50) and a greyed item's in a
// light grey (about 150).
std::vector<int> MenuLineGreys(const fw::PicturePtr& shot, const fw::Rect& menu);

}  // namespace e2e
