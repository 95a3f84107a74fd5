#include "framework/ui/FrameLog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace fw::frame_log {

bool On() {
  static const bool on = [] {
    const char* v = std::getenv("TESSORA_FRAME_LOG");
    return v != nullptr && std::string(v) == "1";
  }();
  return on;
}

void Print(const std::string& line) {
  if (!On()) return;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void Frame() {
  if (!On()) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[48];
  std::snprintf(line, sizeof line, "frame %.3f", now.tv_sec * 1000.0 + now.tv_nsec / 1e6);
  Print(line);
}

}  // namespace fw::frame_log
