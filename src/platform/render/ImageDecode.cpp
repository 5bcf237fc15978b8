// PNG and JPEG headers read by hand, then decoding through SDL2_image's libpng and libjpeg loaders
// (never its format guessing, which would hand unknown bytes to other decoders).
#include "platform/render/ImageDecode.h"

#include <SDL_image.h>

#include <algorithm>

namespace wl {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool PngHeader(const uint8_t* d, size_t n, ImageHeader& out, std::string& error) {
  // Signature, then the IHDR chunk: length 13, "IHDR", width, height, bit depth, colour type, ...
  if (n < 33) return error = "a PNG file of " + std::to_string(n) + " bytes is cut short", false;
  if (Be32(d + 8) != 13 || std::string_view(reinterpret_cast<const char*>(d + 12), 4) != "IHDR")
    return error = "the PNG file does not start with its header chunk", false;
  uint32_t w = Be32(d + 16), h = Be32(d + 20);
  if (w > 0x7fffffffu || h > 0x7fffffffu) return error = "the PNG header names an impossible size", false;
  out.format = ImageHeader::Format::Png;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  const uint8_t type = d[25], depth = d[24];
  if (type != 0 && type != 2 && type != 3 && type != 4 && type != 6)
    return error = "the PNG header names an unknown colour type", false;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
    return error = "the PNG header names an unknown bit depth", false;
  return true;
}

bool JpegHeader(const uint8_t* d, size_t n, ImageHeader& out, std::string& error) {
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return error = "the JPEG file has a damaged marker", false;
    uint8_t m = d[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a length
      i += 2;
      continue;
    }
    uint16_t len = Be16(d + i + 2);
    if (len < 2) return error = "the JPEG file has a damaged segment", false;
    bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      if (len < 8 || i + 2 + len > n) return error = "the JPEG frame header is cut short", false;
      out.format = ImageHeader::Format::Jpeg;
      out.height = Be16(d + i + 5);
      out.width = Be16(d + i + 7);
      return true;
    }
    if (m == 0xDA || m == 0xD9) break;  // image data or the end before any frame header
    i += 2 + len;
  }
  return error = "the JPEG file has no frame header", false;
}

}  // namespace

bool ReadImageHeader(const uint8_t* data, size_t size, ImageHeader& out, std::string& error, int maxSide) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  bool ok;
  if (size >= 8 && std::equal(kPng, kPng + 8, data))
    ok = PngHeader(data, size, out, error);
  else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    ok = JpegHeader(data, size, out, error);
  else
    return error = "not a PNG or JPEG file", false;
  if (!ok) return false;
  if (out.width <= 0 || out.height <= 0 || out.width > maxSide || out.height > maxSide)
    return error = std::to_string(out.width) + "x" + std::to_string(out.height) + " is outside 1.." +
                   std::to_string(maxSide) + " pixels a side",
           false;
  if (out.format == ImageHeader::Format::Png) {
    // Filtered rows hold at least one byte per pixel-row start plus a bit a pixel; deflate never
    // packs more than 1032 bytes into one, so a smaller file cannot hold the image it claims.
    uint64_t raw = static_cast<uint64_t>(out.height) * (1 + (static_cast<uint64_t>(out.width) + 7) / 8);
    if (static_cast<uint64_t>(size) < raw / 1032)
      return error = "a " + std::to_string(size) + "-byte PNG file cannot hold " + std::to_string(out.width) + "x" +
                     std::to_string(out.height) + " pixels",
             false;
  }
  return true;
}

bool DecodeImage(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                 std::string& error, int maxSide) {
  rgba.clear();
  width = height = 0;
  ImageHeader h;
  if (!ReadImageHeader(data, size, h, error, maxSide)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(std::min<size_t>(size, 0x7fffffff)));
  if (!rw) return error = SDL_GetError(), false;
  SDL_Surface* loaded = h.format == ImageHeader::Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  SDL_RWclose(rw);
  if (!loaded) return error = IMG_GetError(), false;
  // The decoder's size must be the header's: anything else means the checks above saw other data.
  if (loaded->w != h.width || loaded->h != h.height) {
    SDL_FreeSurface(loaded);
    return error = "the decoded size differs from the header's", false;
  }
  // Bytes in R, G, B, A order whatever the file held (palette, grey, RGB, JPEG).
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!conv) return error = SDL_GetError(), false;
  width = conv->w;
  height = conv->h;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  SDL_LockSurface(conv);
  for (int y = 0; y < height; ++y) {
    const auto* row = static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch;
    std::copy(row, row + static_cast<size_t>(width) * 4, rgba.begin() + static_cast<std::ptrdiff_t>(y) * width * 4);
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return true;
}

}  // namespace wl
