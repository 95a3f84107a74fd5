// The window bounds string from any bytes: the entries it gives write a
// string that gives the same entries again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/ProcessState.h"
#include "QuietNotifier.h"
#include "records/MyWindowManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  test_support::ResetProcessState();
  MyWindowManager::WindowBoundsFromString(std::string(reinterpret_cast<const char*>(data), size));
  const std::string written = MyWindowManager::WindowBoundsString();
  const size_t entries = MyWindowManager::sKey.size();
  if (MyWindowManager::iLeft.size() != entries || MyWindowManager::iTop.size() != entries ||
      MyWindowManager::iWidth.size() != entries || MyWindowManager::iHeight.size() != entries)
    std::abort();
  test_support::ResetProcessState();
  MyWindowManager::WindowBoundsFromString(written);
  if (MyWindowManager::WindowBoundsString() != written) std::abort();
  return 0;
}
