#include "framework/ui/FrameLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace fw::frame_log {

namespace {

// The private duplicate of the standard output found at start; -1 until
// TakeStandardOutput has found one open.
int logDescriptor = -1;

}  // namespace

void TakeStandardOutput() {
  if (logDescriptor < 0 && fcntl(STDOUT_FILENO, F_GETFD) != -1) logDescriptor = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number: this one, the lower ones being open.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool On() {
  static const bool on = [] {
    const char* v = std::getenv("TESSORA_FRAME_LOG");
    return v != nullptr && std::string(v) == "1";
  }();
  return on;
}

void Print(std::string_view line) {
  if (!On() || logDescriptor < 0) return;
  std::string text(line);
  text += '\n';
  // One write a line (a pipe takes up to 4096 bytes whole), the rest after
  // a partial one; a failed write drops the line.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(logDescriptor, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void Frame() {
  if (!On()) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[48];
  std::snprintf(line, sizeof line, "frame %.3f", now.tv_sec * 1000.0 + now.tv_nsec / 1e6);
  Print(line);
}

int PreviewPassBudget(int normal) {
  static const std::optional<int> budget = []() -> std::optional<int> {
    const char* v = std::getenv("TESSORA_PREVIEW_PASS_TICKS");
    if (!On() || v == nullptr) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long ticks = std::strtol(v, &end, 10);
    if (end == v || *end != '\0' || errno != 0 || ticks < -1 || ticks > 3600) return std::nullopt;
    return static_cast<int>(ticks);
  }();
  return budget.value_or(normal);
}

}  // namespace fw::frame_log
