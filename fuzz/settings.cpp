// Settings files (--config): a flat JSON object of strings and other values.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runner/Runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string error;
  if (!wl::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size), out, error) && error.empty())
    __builtin_trap();
  return 0;
}
