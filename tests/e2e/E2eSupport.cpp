/*
 * Runs helper programs with piped standard input and output for end-to-end tests, and inspects the
 * X screen they draw on. Spawn and WaitPid underlie both the one-shot Run and the long-lived
 * Child, which buffers the child's output into lines that WaitForLine consumes in order. The
 * paste, window-geometry and menu helpers drive xclip, xdotool, xwininfo and import through Run.
 * Screenshots are taken either straight from the root window or through import.
 */
#include "E2eSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

// The pointers point into the strings' own buffers, so they are valid only while those strings
// live unchanged; the trailing null is the terminator the exec family needs.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Copies the current environment, drops each entry whose name an extra entry also sets, then
// appends the extras; with extra "DISPLAY=:1", the inherited DISPLAY is dropped and ":1" wins.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Returns -1 with every descriptor closed on any failure; on success the caller owns the write end
// of the child's stdin and the read end of its stdout, while stderr is inherited.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, int* inFd, int* outFd) {
  int inPipe[2];
  int outPipe[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 copies onto 0 and 1 do not
  // carry the flag.
  if (pipe2(inPipe, O_CLOEXEC) != 0) return -1;
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    close(inPipe[0]);
    close(inPipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  auto args = CStrings(argv);
  auto envp = CStrings(env);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends, so reads see end of file once the child exits.
  close(inPipe[0]);
  close(outPipe[1]);
  if (pid < 0) {
    close(inPipe[1]);
    close(outPipe[0]);
    return -1;
  }
  *inFd = inPipe[1];
  *outFd = outPipe[0];
  return pid;
}

// Polls every 5 ms and returns the exit code, 128 plus the signal number for a killed child, -1 if
// waitpid fails, or nullopt at the deadline with the child still running.
std::optional<int> WaitPid(pid_t pid, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

}  // namespace

// Sends all input first, then closing stdin gives the child end of file; output is read until end
// of file, the deadline or a poll failure.
RunResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, const std::string& input) {
  RunResult result;
  int in = -1;
  int out = -1;
  pid_t pid = Spawn(argv, Environment({}), &in, &out);
  if (pid < 0) return result;
  if (!input.empty()) (void)!write(in, input.data(), input.size());
  close(in);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  char buf[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    ssize_t n = read(out, buf, sizeof buf);
    if (n <= 0) break;
    result.out.append(buf, static_cast<size_t>(n));
  }
  close(out);
  // The child gets the remaining time plus one second to exit; otherwise it is killed and reaped
  // and the status is not set.
  auto status = WaitPid(pid, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()) + 1s);
  if (!status) {
    kill(pid, SIGKILL);
    WaitPid(pid, 5s);
    return result;
  }
  result.status = *status;
  return result;
}

// The condition is checked before any sleep, so one that already holds returns true even with no
// time left; checks are 20 ms apart.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A positive pid_ means the child was never reaped through WaitForExit, so it is killed here.
Child::~Child() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    WaitPid(pid_, 5s);
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

bool Child::Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  pid_ = Spawn(argv, Environment(extraEnv), &in_, &out_);
  // Room for minutes of a frame log that no wait reads meanwhile, so that
  // the child never stops at a full pipe.
  if (out_ >= 0) (void)fcntl(out_, F_SETPIPE_SZ, 1 << 20);
  return pid_ > 0;
}

// Returns true after reading data or when the wait passes with nothing, and false at end of file
// or error. Complete lines go to lines_, an unfinished tail stays in partial_, and received_
// counts every byte.
bool Child::ReadSome(std::chrono::milliseconds timeout) {
  if (eof_ || out_ < 0) return false;
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return true;
  char buf[4096];
  ssize_t n = read(out_, buf, sizeof buf);
  if (n <= 0) {
    eof_ = true;
    return false;
  }
  partial_.append(buf, static_cast<size_t>(n));
  received_ += static_cast<size_t>(n);
  size_t nl;
  while ((nl = partial_.find('\n')) != std::string::npos) {
    lines_.push_back(partial_.substr(0, nl));
    partial_.erase(0, nl + 1);
  }
  return true;
}

// searched_ makes each matching line come back once, with later calls starting after it. Reads
// happen in slices of at most 100 ms so the deadline is honoured; once output has ended, nullopt
// comes back.
std::optional<std::string> Child::WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (; searched_ < lines_.size(); ++searched_) {
      if (lines_[searched_].rfind(prefix, 0) == 0) return lines_[searched_++];
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    if (!ReadSome(std::min(left, std::chrono::milliseconds(100)))) {
      if (searched_ >= lines_.size()) return std::nullopt;
    }
  }
}

// Zero-wait reads repeat until one brings no bytes; the unfinished tail in partial_ is kept.
void Child::ClearLines() {
  // Take in whatever is already waiting, then forget it.
  for (;;) {
    const size_t before = received_;
    if (!ReadSome(0ms) || received_ == before) break;
  }
  lines_.clear();
  searched_ = 0;
}

// True only if the whole line, with its added newline, goes out in one write.
bool Child::Send(const std::string& line) {
  if (in_ < 0) return false;
  std::string l = line + "\n";
  return write(in_, l.data(), l.size()) == static_cast<ssize_t>(l.size());
}

void Child::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

void Child::Signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

// On success pid_ becomes -1, so the destructor leaves the finished child alone; a timeout keeps
// it set.
std::optional<int> Child::WaitForExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  auto status = WaitPid(pid_, timeout);
  if (!status) return std::nullopt;
  pid_ = -1;
  return status;
}

bool PasteText(const std::string& text) {
  // xclip owns the clipboard for two requests: the test's own read, which
  // tells that the text is offered, and the paste; then it ends.
  Child clipboard;
  // (-quiet keeps it in the foreground, its own process; its notes go nowhere.)
  if (!clipboard.Start({"sh", "-c", "exec xclip -selection clipboard -loops 2 -quiet -rmlastnl 2>/dev/null"}))
    return false;
  // Closing input ends xclip's text; -rmlastnl removes the newline Send adds, so the read back can
  // equal the text.
  clipboard.Send(text);
  clipboard.CloseInput();
  if (!WaitUntil([&] { return Run({"sh", "-c", "exec xclip -selection clipboard -o 2>/dev/null"}, 5s).out == text; }))
    return false;
  // Success needs both the key press and xclip's clean exit after serving its second request.
  return Run({"xdotool", "key", "ctrl+v"}).status == 0 && clipboard.WaitForExit() == 0;
}

// Ctrl+A selects the field's contents so the paste replaces them.
bool PasteIntoEmptiedField(const std::string& text) {
  return Run({"xdotool", "key", "ctrl+a"}).status == 0 && PasteText(text);
}

namespace {

// The checks of the tests' waits against other machines:
// TESSORA_E2E_IMPORT_SHOTS=1 takes the screenshots of end states with the X
// tools (import writes a PNG file that is read back, a tenth of a second and
// more each), as a slower machine looks; TESSORA_E2E_SHOT_DELAY_MS=n takes
// every look n ms later.
bool ImportShots() {
  const char* import = ::getenv("TESSORA_E2E_IMPORT_SHOTS");
  return import && std::string(import) == "1";
}

void LikeASlowerMachine() {
  if (const char* delay = ::getenv("TESSORA_E2E_SHOT_DELAY_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
}

}  // namespace

fw::PicturePtr Screenshot() {
  LikeASlowerMachine();
  if (!ImportShots()) return ScreenshotThisInstant();
  // The process id in the name keeps parallel test processes from sharing a file.
  auto file = std::filesystem::temp_directory_path() / ("tessora-shot-" + std::to_string(getpid()) + ".png");
  RunResult r = Run({"import", "-window", "root", file.string()});
  if (r.status != 0) return nullptr;
  auto pic = fw::Picture::Open(file);
  std::filesystem::remove(file);
  return pic;
}

fw::PicturePtr ScreenshotAtOnce() {
  LikeASlowerMachine();
  return ScreenshotThisInstant();
}

// Reads the whole root window in one request and keeps the low 24 bits of each pixel with full
// alpha; returns null without a display or when the read fails.
fw::PicturePtr ScreenshotThisInstant() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes screen{};
  fw::PicturePtr picture;
  if (XGetWindowAttributes(display, root, &screen)) {
    if (XImage* image = XGetImage(display, root, 0, 0, screen.width, screen.height, AllPlanes, ZPixmap)) {
      picture = fw::Picture::Create(screen.width, screen.height);
      for (int y = 0; picture && y < screen.height; ++y) {
        uint32_t* row = picture->Row(y);
        for (int x = 0; x < screen.width; ++x) row[x] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
      }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return picture;
}

fw::Rect WindowFrame(const std::string& window) {
  // xwininfo gives the window's absolute place (xdotool's geometry is
  // shifted by the window manager's frame).
  RunResult r = Run({"xwininfo", "-id", window});
  // A field missing from xwininfo's output stays 0, so a failed run gives an empty rectangle.
  int x = 0, y = 0, w = 0, h = 0;
  std::istringstream in(r.out);
  std::string line;
  // Parses the number after the colon.
  auto value = [](const std::string& l) { return std::atoi(l.c_str() + l.find(':') + 1); };
  while (std::getline(in, line)) {
    if (line.find("Absolute upper-left X:") != std::string::npos) x = value(line);
    if (line.find("Absolute upper-left Y:") != std::string::npos) y = value(line);
    if (line.find("  Width:") != std::string::npos) w = value(line);
    if (line.find("  Height:") != std::string::npos) h = value(line);
  }
  return fw::Rect{x, y, w, h};
}

// Polls for a visible window of the process other than the main one; when several have a size, the
// last one listed wins.
std::optional<fw::Rect> PoppedUpMenu(pid_t pid, const std::string& mainWindow) {
  std::optional<fw::Rect> menu;
  WaitUntil([&] {
    const RunResult shown = Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, 5s);
    std::istringstream ids(shown.out);
    for (std::string id; std::getline(ids, id);)
      if (!id.empty() && id != mainWindow)
        if (const fw::Rect r = WindowFrame(id); !r.IsEmpty()) menu = r;
    return menu.has_value();
  });
  return menu;
}

// For each row inside the inset, takes the darkest pixel's grey (mean of the three channels); rows
// under 0xB0 are text, and a run of text rows is one line holding its darkest grey. Row darkest
// values 0xFF, 0x40, 0x30, 0xFF, 0x50 give {0x30, 0x50}.
std::vector<int> MenuLineGreys(const fw::PicturePtr& shot, const fw::Rect& menu) {
  std::vector<int> lines;
  if (!shot) return lines;
  bool inLine = false;
  // Two pixels in from the frame's edges, which are darker than the text.
  for (int y = std::max(0, menu.Top + 2); y < std::min(shot->Height(), menu.Bottom() - 2); ++y) {
    int darkest = 0xFF;
    for (int x = std::max(0, menu.Left + 2); x < std::min(shot->Width(), menu.Right() - 2); ++x) {
      const uint32_t c = shot->ConstRow(y)[x];
      darkest = std::min(darkest, static_cast<int>(((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3));
    }
    const bool text = darkest < 0xB0;
    if (text && !inLine) lines.push_back(darkest);
    if (text && inLine) lines.back() = std::min(lines.back(), darkest);
    inLine = text;
  }
  return lines;
}

}  // namespace e2e
