// Processes that a test starts to play other games: each runs a function
// in a forked copy of the test, and a group of them can be released at one
// moment; and a thread that reads files as another account would.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <initializer_list>
#include <string>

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

// Runs body in a forked process and gives what it answered: the empty
// text for a body whose checks all held, else what went wrong (also when
// the process could not be made or did not end by itself).
inline std::string AnswerOfAProcess(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe for the process's answer";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string answer = body();
    (void)!::write(fds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string answer;
  char chunk[512];
  for (ssize_t n; pid > 0 && (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) answer.append(chunk, static_cast<size_t>(n));
  ::close(fds[0]);
  if (pid < 0) return "no process could be made";
  const int status = ExitStatusOf(pid);
  if (status != 0) answer += " (the process ended with status " + std::to_string(status) + ")";
  return answer;
}

// Drops these powers of root (this thread's only; for a forked process, or
// given back by the caller), as an account without them would have:
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH read past files' modes,
// CAP_FOWNER removes others' files from a folder that keeps them. False
// when they could not be dropped.
inline bool DropRootPowers(std::initializer_list<int> powers) {
  if (::geteuid() != 0) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : powers) data[cap / 32].effective &= ~(1u << (cap % 32));
  return ::syscall(SYS_capset, &header, data) == 0;
}

// This thread reads files by their modes, as an account that is not their
// owner.
inline bool ReadLikeAnotherAccount() { return DropRootPowers({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}); }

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
