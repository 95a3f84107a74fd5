// A setting that tests change and the code reads, from any thread: a copy
// of its value is taken under a lock of its own. Keep one in a function
// that makes it with new and never destroys it
//   TestSeam<Hooks>& TheHooks() { static auto* seam = new TestSeam<Hooks>; return *seam; }
// since a thread of the program (a background writer) may read it while
// the statics go at exit.
#pragma once

#include <mutex>
#include <utility>

namespace fw {

template <typename Value>
class TestSeam {
 public:
  TestSeam() = default;
  explicit TestSeam(Value initial) : value_(std::move(initial)) {}
  TestSeam(const TestSeam&) = delete;
  TestSeam& operator=(const TestSeam&) = delete;

  void Set(Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = std::move(value);
  }
  Value Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  Value value_{};
};

}  // namespace fw
