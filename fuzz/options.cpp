// The command line: the input is the argument words, separated by NUL bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runner/Runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  wl::RunOptions o;
  std::string error;
  if (wl::ParseRunOptions(args, o, error)) {
    // What the parser accepts the session can use as it stands.
    if (o.fps < 1 || o.fps > 1000 || o.frames < -1 || (o.seconds < 0 && o.seconds != -1)) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
