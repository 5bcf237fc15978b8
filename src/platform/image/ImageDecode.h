// Image files as the game accepts them, from its assets or from a download: PNG (libpng, through
// SDL2_image) or JPEG (libjpeg), recognised by their signature. The size is read from the header
// and checked before any pixels are allocated, every PNG chunk is checked against the bytes there,
// and the JPEG decoder's work is bounded, so no file can make a decode run long or forever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wl {

// No texture of the game needs a larger side; at most 64 MiB of pixels.
constexpr int kMaxImageSide = 4096;
// A real encoder writes about ten scans for a progressive JPEG (a few dozen for a hand-made
// script); each scan costs a pass over the whole picture, so more are refused.
constexpr int kMaxJpegScans = 100;

struct ImageHeader {
  enum class Format { Png, Jpeg } format = Format::Png;
  int width = 0;
  int height = 0;
  int bitDepth = 8;    // PNG: per channel; JPEG: the sample precision
  int components = 0;  // JPEG only: 1 grey, 3 colour, 4 CMYK
};

// What stopped a decode, for callers that word their own messages.
enum class ImageFault {
  None,
  NotAnImage,  // neither a PNG nor a JPEG signature
  Header,      // a damaged or unsupported header
  Size,        // a side outside 1..maxSide
  Data,        // the data after the header: cut short, damaged, or refused by the decoder
  Slow,        // the decode ran past its time budget or its scan limit
};

// Reads the format and size from the first bytes. False with the reason for anything but a PNG
// or JPEG header naming 1..maxSide pixels a side, and for a PNG too short to hold that many
// pixels (deflate packs at most 1032 bytes into one).
bool ReadImageHeader(const uint8_t* data, size_t size, ImageHeader& out, std::string& error,
                     int maxSide = kMaxImageSide, ImageFault* fault = nullptr);

struct DecodeLimits {
  int maxSide = kMaxImageSide;
  // Wall time the decoder may take, in seconds (0: none). Downloaded pictures are decoded on the
  // frame's thread and always get one.
  double budgetSeconds = 0;
};

// Decodes to 8-bit RGBA rows, top row first. False with the reason (header refused, the chunks
// or markers damaged, or the decoder's own reason, warnings included); out is then empty.
bool DecodeImage(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                 std::string& error, const DecodeLimits& limits, ImageFault* fault = nullptr);
inline bool DecodeImage(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                        std::string& error, int maxSide = kMaxImageSide) {
  return DecodeImage(data, size, width, height, rgba, error, DecodeLimits{maxSide, 0});
}

}  // namespace wl
