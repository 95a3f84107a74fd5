// Counts the whole-file writes of one file in a folder from outside: every
// write ends with a temporary renamed onto the file's name (inotify).
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace test_support {

class RenameCounter {
 public:
  explicit RenameCounter(const std::filesystem::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // With the temporaries' moves between them, no two renames onto the
    // name are merged into one event.
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~RenameCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  RenameCounter(const RenameCounter&) = delete;
  RenameCounter& operator=(const RenameCounter&) = delete;
  bool Watching() const { return fd_ >= 0; }
  // Renames onto name since the last call.
  int Take(const std::string& name) {
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if ((event->mask & IN_MOVED_TO) && event->len > 0 && name == event->name) ++count;
        p += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
};

}  // namespace test_support
