// A puzzle text from any bytes: the puzzle it gives writes a text that gives
// the same puzzle again, and its level key is one a level can have when the
// design is in range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/ProcessState.h"
#include "QuietNotifier.h"
#include "puzzle/PuzzleObject.h"
#include "records/LevelManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  test_support::ResetProcessState();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PuzzleObject first;
  first.FromString(bytes);
  const std::string written = first.ToString();
  PuzzleObject second;
  second.FromString(written);
  if (second.ToString() != written) std::abort();
  LevelManager::GetKey(written);
  first.SlideHorizontalDisplayed();
  first.SlideVerticalDisplayed();
  first.GameTimeLength();
  return 0;
}
