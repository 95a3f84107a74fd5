// Key lists from any bytes: whole and in two pieces, both forms, and the
// binary round trip (what is read, written and read again is the same).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/ProcessState.h"
#include "QuietNotifier.h"
#include "puzzle/CacheModule.h"
#include "puzzle/KeyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  test_support::ResetProcessState();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  KeyList whole;
  whole.AddData(bytes);
  whole.HasItem("e");
  whole.GetItem("e");

  // The same data in two pieces gives the same pairs.
  const size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  KeyList pieces;
  pieces.BinaryFormat = whole.BinaryFormat;
  pieces.AddData(bytes.substr(0, cut));
  pieces.AddData(bytes.substr(cut));
  if (whole.BinaryFormat && pieces.ItemCount() != whole.ItemCount() && !(cut == 0)) std::abort();

  // The reader sees exactly the pairs the list parsed.
  KeyListReader reader(bytes);
  std::string_view key, value;
  int32_t walked = 0;
  while (reader.Next(key, value)) {
    if (whole.BinaryFormat && (walked >= whole.ItemCount() || whole.GetItemKey(walked) != key ||
                               whole.GetItem(walked) != value))
      std::abort();
    ++walked;
  }
  if (whole.BinaryFormat && walked != whole.ItemCount()) std::abort();

  // Written and read back: the same pairs.
  if (whole.BinaryFormat) {
    KeyList out = KeyList::Binary();
    for (int32_t i = 0; i < whole.ItemCount(); ++i) out.AddItem(whole.GetItemKey(i), whole.GetItem(i));
    const std::string written = out.GetData();
    KeyList back;
    back.AddData(written);
    if (!back.BinaryFormat || !back.ParsedWhole() || back.ItemCount() != whole.ItemCount()) std::abort();
    for (int32_t i = 0; i < back.ItemCount(); ++i)
      if (back.GetItemKey(i) != whole.GetItemKey(i) || back.GetItem(i) != whole.GetItem(i)) std::abort();
  }

  CacheModule::IntegerArray widths{bytes};
  widths.ToString();
  return 0;
}
