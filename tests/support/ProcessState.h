// The game's process-wide records and caches emptied, as a new process has
// them: every module's own reset, called in one place.
#pragma once

namespace test_support {

void ResetProcessState();

}  // namespace test_support

namespace test_support {

// The process state empty while the object lives and emptied again when it
// goes, so a test neither sees nor leaves anything behind.
class ProcessStateScope {
 public:
  ProcessStateScope() { ResetProcessState(); }
  ~ProcessStateScope() { ResetProcessState(); }
  ProcessStateScope(const ProcessStateScope&) = delete;
  ProcessStateScope& operator=(const ProcessStateScope&) = delete;
};

}  // namespace test_support
