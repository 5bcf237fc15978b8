// Image files (PNG, JPEG): the header checks and the decoders behind them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  // A smaller side limit keeps each run fast; the checks are the same.
  if (wl::DecodeImage(data, size, w, h, rgba, error, 1024) &&
      rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    __builtin_trap();
  return 0;
}
