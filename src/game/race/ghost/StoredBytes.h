// The byte form the stored runs share (the best run, the replay recording, a ghost code's
// checksum): little-endian fields of one to four bytes, a reader that fails instead of reading past
// the end, and the FNV-1a checksum over them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wl::stored {

// FNV-1a; `h` carries a checksum on over several pieces.
inline uint32_t Checksum(std::string_view bytes, uint32_t h = 2166136261u) {
  for (char c : bytes) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

// The low `bytes` bytes of `v`, least significant first.
inline void Put(std::string& out, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out += char((v >> (8 * k)) & 0xff);
}

struct Reader {
  std::string_view data;
  size_t at = 0;
  bool ok = true;  // false once a field ran past the end (every later read gives 0)
  uint32_t Get(int bytes) {
    if (at + size_t(bytes) > data.size()) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v |= uint32_t(uint8_t(data[at + size_t(k)])) << (8 * k);
    at += size_t(bytes);
    return v;
  }
  // A two's-complement field of `bytes` bytes.
  int32_t Signed(int bytes) {
    const uint32_t v = Get(bytes);
    if (bytes == 4) return static_cast<int32_t>(v);
    const uint32_t sign = 1u << (8 * bytes - 1);
    return static_cast<int32_t>(v ^ sign) - static_cast<int32_t>(sign);
  }
};

}  // namespace wl::stored
