#include "framework/ui/Backend.h"

#include <cstdio>
#include <cstdlib>

namespace fw {
namespace {

std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

}  // namespace

void SetBackend(std::unique_ptr<Backend> backend) {
  // The old backend goes first, so that whatever it installed (a clock, a
  // notifier) is restored before the new one installs its own.
  Installed().reset();
  Installed() = std::move(backend);
}

Backend& CurrentBackend() {
  if (!Installed()) {
    std::fprintf(stderr, "No UI backend installed: call fw::SetBackend first.\n");
    std::abort();
  }
  return *Installed();
}

bool HasBackend() { return Installed() != nullptr; }

}  // namespace fw
