// Image files as the game accepts them: PNG (libpng) or JPEG (libjpeg) through SDL2_image, with
// the size read from the file's header and checked before any pixels are allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wl {

// No texture of the game needs a larger side; at most 64 MiB of pixels.
constexpr int kMaxImageSide = 4096;

struct ImageHeader {
  enum class Format { Png, Jpeg } format = Format::Png;
  int width = 0;
  int height = 0;
};

// Reads the format and size from the first bytes. False with the reason for anything but a PNG
// or JPEG header naming 1..maxSide pixels a side, and for a PNG too short to hold that many
// pixels (deflate packs at most 1032 bytes into one).
bool ReadImageHeader(const uint8_t* data, size_t size, ImageHeader& out, std::string& error,
                     int maxSide = kMaxImageSide);

// Decodes to 8-bit RGBA rows, top row first. False with the reason (header refused or the decoder's
// error); out is then empty.
bool DecodeImage(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                 std::string& error, int maxSide = kMaxImageSide);

}  // namespace wl
