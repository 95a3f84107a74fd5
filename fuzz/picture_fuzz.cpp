// Picture bytes of any kind: the header reader, and decoding within the
// limits (the decoders themselves run only on PNG and JPEG headers).
#include <cstdint>

#include "support/ProcessState.h"
#include "framework/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test_support::ResetProcessState();
  const fw::PictureHeader header = fw::Picture::ReadHeader(data, size);
  fw::PicturePtr picture = fw::Picture::DecodeImage(data, size);
  if (picture && (header.format == fw::PictureHeader::kNone || picture->Width() != header.width ||
                  picture->Height() != header.height))
    __builtin_trap();
  return 0;
}
