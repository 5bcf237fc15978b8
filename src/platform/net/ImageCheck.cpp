/*
 * Checks and decodes PNG and JPEG images held in memory. The header is parsed by hand first, so an
 * oversized image is turned away before the decoder allocates its pixels. The format found there
 * picks the SDL_image loader, and the decoded size must agree with the header. The pixels are then
 * converted to RGBA and, if the caller wants them, shrunk by block averaging into the texture.
 */
#include "platform/net/ImageCheck.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace wl {

namespace {

// Each byte is widened before the shift; as a plain int, a byte of 0x80 or more shifted by 24
// would not fit.
uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t Be16(const unsigned char* p) { return (uint32_t{p[0]} << 8) | uint32_t{p[1]}; }

bool PngHeader(const unsigned char* b, size_t n, ImageInfo& info, std::string& error) {
  // Signature, then the first chunk, which must be a 13-byte IHDR.
  if (n < 24 || Be32(b + 8) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R')
    return error = "a PNG without its header", false;
  // The signature takes 8 bytes, the chunk length 4 and its type 4, so width starts at 16 and
  // height at 20; hence the minimum of 24.
  const uint32_t w = Be32(b + 16), h = Be32(b + 20);
  // PNG limits a side to this value, which also lets the casts to int keep it.
  if (w > 0x7fffffff || h > 0x7fffffff) return error = "a PNG with an impossible size", false;
  info = {static_cast<int>(w), static_cast<int>(h), true};
  return true;
}

// Walks from segment to segment until a frame header gives the size. Running out of bytes leaves
// the loop for the error at the end.
bool JpegHeader(const unsigned char* b, size_t n, ImageInfo& info, std::string& error) {
  size_t i = 2;  // after the start-of-image marker
  while (i + 1 < n) {
    if (b[i] != 0xFF) return error = "a JPEG with a broken marker", false;
    while (i < n && b[i] == 0xFF) ++i;  // fill bytes
    if (i >= n) break;
    const unsigned char m = b[i++];
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // markers without a length
    if (m == 0xD9 || m == 0xDA) break;                    // image data before any frame header
    if (i + 2 > n) break;
    // The length counts its own two bytes, so adding it to i lands on the next marker. A value
    // below 2 could not even cover the length field.
    const uint32_t len = Be16(b + i);
    if (len < 2) return error = "a JPEG with a broken segment", false;
    // C0 to CF start frames, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic coding
    // settings).
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      if (len < 7 || i + 7 > n) break;
      // After two length bytes and one of precision comes the height at 3, then the width at 5, so
      // seven bytes must be present.
      info = {static_cast<int>(Be16(b + i + 5)), static_cast<int>(Be16(b + i + 3)), false};
      return true;
    }
    i += len;
  }
  return error = "a JPEG without a frame header", false;
}

}  // namespace

bool ReadImageHeader(std::string_view bytes, ImageInfo& info, std::string& error) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 8 && std::equal(kPng, kPng + 8, b)) return PngHeader(b, n, info, error);
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return JpegHeader(b, n, info, error);
  return error = "not a PNG or JPEG image", false;
}

bool DecodeImage(std::string_view bytes, int maxSide, int keepSide, Texture* out, std::string& error) {
  ImageInfo info;
  if (!ReadImageHeader(bytes, info, error)) return false;
  if (info.width <= 0 || info.height <= 0 || info.width > maxSide || info.height > maxSide) {
    error = "an image of " + std::to_string(info.width) + " x " + std::to_string(info.height) + " pixels (at most " +
            std::to_string(maxSide) + " a side)";
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return error = std::string("cannot read the image: ") + SDL_GetError(), false;
  // The loader of the format the header named, never a guess among every format the library knows.
  SDL_Surface* loaded = info.png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  // These loaders leave the stream open, so it is closed here whether or not decoding worked.
  SDL_RWclose(rw);
  if (!loaded) return error = std::string("the image does not decode: ") + IMG_GetError(), false;
  if (loaded->w != info.width || loaded->h != info.height) {
    SDL_FreeSurface(loaded);
    return error = "the image is not the size its header says", false;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return error = std::string("the image does not convert: ") + SDL_GetError(), false;
  // With a null out the image is only checked. The texture is touched from here on, so an earlier
  // failure leaves it as it was.
  if (out) {
    // Finds the smallest whole step at which both sides, rounded up, fit keepSide, which must be
    // at least 1. For 300 x 200 and 128, step 2 gives 150 x 100, still too wide; step 3 gives 100
    // x 67.
    int step = 1;
    while ((rgba->w + step - 1) / step > keepSide || (rgba->h + step - 1) / step > keepSide) ++step;
    const int w = (rgba->w + step - 1) / step, h = (rgba->h + step - 1) / step;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const unsigned char*>(rgba->pixels);
    // Averages each step x step block (the edge blocks may be smaller).
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned sum[4] = {0, 0, 0, 0};
        unsigned count = 0;
        for (int sy = y * step; sy < std::min((y + 1) * step, rgba->h); ++sy)
          for (int sx = x * step; sx < std::min((x + 1) * step, rgba->w); ++sx) {
            // Rows are pitch bytes apart, which may be more than width times 4.
            const unsigned char* p = src + static_cast<size_t>(sy) * rgba->pitch + static_cast<size_t>(sx) * 4;
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
            ++count;
          }
        // Rounding the size up leaves at least one source pixel in each block, so count is never
        // zero. The division drops the fraction: 10, 20, 30 and 41 sum to 101 and give 25.
        for (int c = 0; c < 4; ++c) px[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(sum[c] / count);
      }
    SDL_UnlockSurface(rgba);
    out->width = w;
    out->height = h;
    out->rgba = std::move(px);
    ++out->version;
  }
  SDL_FreeSurface(rgba);
  return true;
}

}  // namespace wl
