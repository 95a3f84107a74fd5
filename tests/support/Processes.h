// Processes that a test starts to play other games: each runs a function
// in a forked copy of the test, and a group of them can be released at one
// moment.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace test_support {

// Runs body in a forked process, which ends with body's answer as its
// status; -1 when no process could be made.
inline pid_t Forked(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

// The status a process ended with (128 + the signal that ended it).
inline int ExitStatusOf(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Forked processes that wait for one another: each calls Wait() where it
// is to begin, and all go on when the test calls Release() (or the object
// goes).
class ReleasedTogether {
 public:
  ReleasedTogether() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~ReleasedTogether() { Release(); }
  ReleasedTogether(const ReleasedTogether&) = delete;
  ReleasedTogether& operator=(const ReleasedTogether&) = delete;

  // In a forked process: returns once the test releases the group.
  void Wait() {
    ::close(fds_[1]);
    char byte = 0;
    (void)!::read(fds_[0], &byte, 1);
  }
  // In the test: every process that waits goes on (its read ends).
  void Release() {
    for (int& fd : fds_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }

 private:
  int fds_[2];
};

}  // namespace test_support
