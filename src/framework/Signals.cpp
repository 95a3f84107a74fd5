/*
 * Puts SIGTERM, SIGINT and SIGHUP to their default action while a TerminationEndsProcess lives,
 * and restores the saved handlers when it ends.
 */
#include "framework/Signals.h"

namespace fw {

TerminationEndsProcess::TerminationEndsProcess() {
  struct sigaction ends {};
  ends.sa_handler = SIG_DFL;
  sigemptyset(&ends.sa_mask);
  // before_[i] keeps the action that kSignals[i] had, so the destructor returns each signal its
  // own.
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &ends, &before_[i]);
}

TerminationEndsProcess::~TerminationEndsProcess() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &before_[i], nullptr);
}

}  // namespace fw
