// A stored control binding ("KEY1,KEY2,PAD"), as a hand-edited or damaged store may hold it: it
// reads with a reason or not at all, and what reads writes back to the same text.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input/Bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  wl::Binding b;
  std::string why;
  if (!wl::Bindings::Decode(text, b, &why)) {
    if (why.empty()) __builtin_trap();
    return 0;
  }
  wl::Binding again;
  if (!wl::Bindings::Decode(wl::Bindings::Encode(b), again, nullptr) || !(again == b)) __builtin_trap();
  return 0;
}
