// What a termination signal does while the program waits before it holds
// or has written anything.
#pragma once

#include <signal.h>

namespace fw {

// For the scope of a wait in which the program holds nothing and has
// written nothing (a start that waits for another game to let go of the
// settings folder): a termination signal (SIGTERM, SIGINT, SIGHUP) ends the
// process at once, as it ends a program without handlers of its own,
// instead of asking the event loop for a quit that only runs once the wait
// is over. The handlers in place before come back at the end of the scope.
class TerminationEndsProcess {
 public:
  TerminationEndsProcess();
  ~TerminationEndsProcess();
  TerminationEndsProcess(const TerminationEndsProcess&) = delete;
  TerminationEndsProcess& operator=(const TerminationEndsProcess&) = delete;

 private:
  static constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction before_[3] {};
};

}  // namespace fw
