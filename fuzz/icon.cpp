// Downloaded icons: the header check and the decode that gate what reaches the cache and the
// screen, at the real size limit of an icon download (tools/fuzz sets -max_len to 512 KiB).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Texture.h"
#include "platform/net/ImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  wl::Texture t;
  std::string error;
  if (wl::DecodeImage(bytes, 1024, 256, &t, error) &&
      t.rgba.size() != static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4)
    __builtin_trap();
  return 0;
}
