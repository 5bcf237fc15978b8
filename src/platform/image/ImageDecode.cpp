// PNG and JPEG headers read by hand; PNG decoded through SDL2_image's libpng loader (never its
// format guessing, which would hand unknown bytes to other decoders) once every chunk is known to
// fit the bytes there, since that loader ignores short reads; JPEG decoded by libjpeg directly, so
// its warnings, its colour spaces and its work can be ruled on.
#include "platform/image/ImageDecode.h"

#include <SDL_image.h>
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <string_view>

namespace wl {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool Fail(std::string& error, ImageFault* fault, ImageFault kind, std::string why) {
  error = std::move(why);
  if (fault) *fault = kind;
  return false;
}

bool PngHeader(const uint8_t* d, size_t n, ImageHeader& out, std::string& error, ImageFault* fault) {
  // Signature, then the IHDR chunk: length 13, "IHDR", width, height, bit depth, colour type, ...
  if (n < 33)
    return Fail(error, fault, ImageFault::Header, "a PNG file of " + std::to_string(n) + " bytes is cut short");
  if (Be32(d + 8) != 13 || std::string_view(reinterpret_cast<const char*>(d + 12), 4) != "IHDR")
    return Fail(error, fault, ImageFault::Header, "a PNG without its header chunk first");
  uint32_t w = Be32(d + 16), h = Be32(d + 20);
  if (w > 0x7fffffffu || h > 0x7fffffffu)
    return Fail(error, fault, ImageFault::Header, "the PNG header names an impossible size");
  out.format = ImageHeader::Format::Png;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  const uint8_t type = d[25], depth = d[24];
  out.bitDepth = depth;
  if (type != 0 && type != 2 && type != 3 && type != 4 && type != 6)
    return Fail(error, fault, ImageFault::Header, "the PNG header names an unknown colour type");
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
    return Fail(error, fault, ImageFault::Header, "the PNG header names an unknown bit depth");
  return true;
}

bool JpegHeader(const uint8_t* d, size_t n, ImageHeader& out, std::string& error, ImageFault* fault) {
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return Fail(error, fault, ImageFault::Header, "the JPEG file has a damaged marker");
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
    if (len < 2) return Fail(error, fault, ImageFault::Header, "the JPEG file has a damaged segment");
    bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      if (len < 8 || i + 2 + len > n)
        return Fail(error, fault, ImageFault::Header, "the JPEG frame header is cut short");
      out.format = ImageHeader::Format::Jpeg;
      out.bitDepth = d[i + 4];
      out.height = Be16(d + i + 5);
      out.width = Be16(d + i + 7);
      out.components = d[i + 9];
      if (out.bitDepth != 8)
        return Fail(error, fault, ImageFault::Header,
                    "a " + std::to_string(out.bitDepth) + "-bit JPEG (only 8-bit JPEG files are read)");
      if (out.components != 1 && out.components != 3 && out.components != 4)
        return Fail(error, fault, ImageFault::Header,
                    "a JPEG of " + std::to_string(out.components) + " colour components (1, 3 or 4 are read)");
      if (len < 8 + 3 * out.components)
        return Fail(error, fault, ImageFault::Header, "the JPEG frame header is cut short");
      return true;
    }
    if (m == 0xDA || m == 0xD9) break;  // image data or the end before any frame header
    i += 2 + len;
  }
  return Fail(error, fault, ImageFault::Header, "the JPEG file has no frame header");
}

// Every chunk's length must fit the bytes that follow it, up to IEND: the loader would otherwise
// keep asking for bytes that are not there (a chunk claiming 2 GiB in a 57-byte file).
bool PngChunksFit(const uint8_t* d, size_t n, std::string& error) {
  size_t at = 8;
  bool data = false;
  for (;;) {
    if (n - at < 12) return error = "the PNG file ends inside a chunk at byte " + std::to_string(at), false;
    const uint32_t len = Be32(d + at);
    const uint8_t* type = d + at + 4;
    for (int k = 0; k < 4; ++k)
      if (!((type[k] >= 'A' && type[k] <= 'Z') || (type[k] >= 'a' && type[k] <= 'z')))
        return error = "the PNG file has a damaged chunk name at byte " + std::to_string(at), false;
    const std::string name(reinterpret_cast<const char*>(type), 4);
    const size_t left = n - at - 8;  // after the length and the name: the data and its checksum
    if (len > left - 4)
      return error = "the PNG chunk " + name + " at byte " + std::to_string(at) + " claims " + std::to_string(len) +
                     " bytes; the file has " + std::to_string(left) + " left",
             false;
    // libpng skips a chunk other than image data past its own limit (8,000,000 bytes): no real
    // picture needs one, so it is refused here rather than read byte by byte.
    if (name != "IDAT" && len > 8000000)
      return error = "the PNG chunk " + name + " at byte " + std::to_string(at) + " holds " + std::to_string(len) +
                     " bytes, more than a PNG decoder reads in one chunk",
             false;
    if (name == "IDAT") data = true;
    if (name == "IEND") return data ? true : (error = "the PNG file has no image data", false);
    at += 12 + size_t{len};
  }
}

bool DecodePng(const uint8_t* data, size_t size, const ImageHeader& h, SDL_Surface*& loaded, std::string& error) {
  if (!PngChunksFit(data, size, error)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(std::min<size_t>(size, 0x7fffffff)));
  if (!rw) return error = SDL_GetError(), false;
  loaded = IMG_LoadPNG_RW(rw);
  SDL_RWclose(rw);
  if (!loaded) return error = std::string("the PNG decoder refused it (") + IMG_GetError() + ")", false;
  // The decoder's size must be the header's: anything else means the checks above saw other data.
  if (loaded->w != h.width || loaded->h != h.height) {
    SDL_FreeSurface(loaded);
    loaded = nullptr;
    return error = "the decoded size differs from the header's", false;
  }
  return true;
}

// ---- JPEG through libjpeg ---------------------------------------------------------------------

struct JpegGuard {
  jpeg_error_mgr err;  // first: libjpeg hands this back as the error manager
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char reason[JMSG_LENGTH_MAX + 64];
  bool slow;
  bool hasDeadline;
  std::chrono::steady_clock::time_point deadline;
  j_decompress_ptr cinfo;
};

JpegGuard& Guard(j_common_ptr c) { return *reinterpret_cast<JpegGuard*>(c->err); }

[[noreturn]] void JpegStop(j_common_ptr c) {
  JpegGuard& g = Guard(c);
  std::longjmp(g.jump, 1);
}

void JpegError(j_common_ptr c) {
  JpegGuard& g = Guard(c);
  char msg[JMSG_LENGTH_MAX];
  c->err->format_message(c, msg);
  std::snprintf(g.reason, sizeof g.reason, "the JPEG decoder refused it (%s)", msg);
  JpegStop(c);
}

// A warning is a premature end or corrupt data, whose picture would be partly made up: a failure.
void JpegMessage(j_common_ptr c, int level) {
  if (level >= 0) return;  // trace messages
  JpegGuard& g = Guard(c);
  char msg[JMSG_LENGTH_MAX];
  c->err->format_message(c, msg);
  std::snprintf(g.reason, sizeof g.reason, "the JPEG file is damaged (%s)", msg);
  JpegStop(c);
}

// Called at each scan and each band of rows: the bound on the decoder's work.
void JpegProgress(j_common_ptr c) {
  JpegGuard& g = Guard(c);
  if (g.cinfo->input_scan_number > kMaxJpegScans) {
    g.slow = true;
    std::snprintf(g.reason, sizeof g.reason, "the JPEG file has more than %d scans", kMaxJpegScans);
    JpegStop(c);
  }
  if (g.hasDeadline && std::chrono::steady_clock::now() > g.deadline) {
    g.slow = true;
    std::snprintf(g.reason, sizeof g.reason, "the JPEG file takes too long to decode");
    JpegStop(c);
  }
}

// The libjpeg calls; no C++ object lives in this frame, so the error jump skips no destructor.
// rgba holds width * height * 4 bytes already.
bool RunJpeg(jpeg_decompress_struct& ci, JpegGuard& g, const uint8_t* data, size_t size, const ImageHeader& h,
             uint8_t* rgba) {
  if (setjmp(g.jump) != 0) return false;
  jpeg_mem_src(&ci, data, static_cast<unsigned long>(size));
  jpeg_read_header(&ci, TRUE);
  if (static_cast<int>(ci.image_width) != h.width || static_cast<int>(ci.image_height) != h.height ||
      ci.num_components != h.components) {
    std::snprintf(g.reason, sizeof g.reason, "the JPEG file's frames disagree on its size");
    return false;
  }
  // CMYK (and YCCK, which libjpeg turns into CMYK) is converted here; the rest by libjpeg.
  ci.out_color_space = ci.num_components == 4 ? JCS_CMYK : ci.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&ci);
  const int n = ci.output_components;
  JSAMPARRAY row = (*ci.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&ci), JPOOL_IMAGE,
                                           ci.output_width * static_cast<JDIMENSION>(n), 1);
  // Adobe's CMYK files store the inks inverted (255 is no ink).
  const bool inverted = ci.saw_Adobe_marker;
  while (ci.output_scanline < ci.output_height) {
    uint8_t* dst = rgba + static_cast<size_t>(ci.output_scanline) * static_cast<size_t>(h.width) * 4;
    jpeg_read_scanlines(&ci, row, 1);
    const JSAMPLE* src = row[0];
    for (int x = 0; x < h.width; ++x, src += n, dst += 4) {
      if (n == 1) {
        dst[0] = dst[1] = dst[2] = src[0];
      } else if (n == 3) {
        dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
      } else {
        const unsigned k = inverted ? src[3] : 255u - src[3];
        for (int c = 0; c < 3; ++c) {
          const unsigned ink = inverted ? src[c] : 255u - src[c];
          dst[c] = static_cast<uint8_t>((ink * k + 127) / 255);
        }
      }
      dst[3] = 255;
    }
  }
  jpeg_finish_decompress(&ci);
  return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, const ImageHeader& h, const DecodeLimits& limits,
                std::vector<uint8_t>& rgba, std::string& error, bool& slow) {
  rgba.assign(static_cast<size_t>(h.width) * static_cast<size_t>(h.height) * 4, 0);
  jpeg_decompress_struct ci{};
  JpegGuard g{};
  ci.err = jpeg_std_error(&g.err);
  g.err.error_exit = JpegError;
  g.err.emit_message = JpegMessage;
  g.cinfo = &ci;
  g.hasDeadline = limits.budgetSeconds > 0;
  if (g.hasDeadline)
    g.deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(limits.budgetSeconds));
  jpeg_create_decompress(&ci);
  g.progress.progress_monitor = JpegProgress;
  ci.progress = &g.progress;
  const bool ok = RunJpeg(ci, g, data, size, h, rgba.data());
  jpeg_destroy_decompress(&ci);
  if (!ok) {
    rgba.clear();
    error = g.reason;
    slow = g.slow;
  }
  return ok;
}

}  // namespace

bool ReadImageHeader(const uint8_t* data, size_t size, ImageHeader& out, std::string& error, int maxSide,
                     ImageFault* fault) {
  if (fault) *fault = ImageFault::None;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  bool ok;
  if (size >= 8 && std::equal(kPng, kPng + 8, data))
    ok = PngHeader(data, size, out, error, fault);
  else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    ok = JpegHeader(data, size, out, error, fault);
  else
    return Fail(error, fault, ImageFault::NotAnImage, "not a PNG or JPEG file");
  if (!ok) return false;
  if (out.width <= 0 || out.height <= 0 || out.width > maxSide || out.height > maxSide)
    return Fail(error, fault, ImageFault::Size,
                std::to_string(out.width) + "x" + std::to_string(out.height) + " is outside 1.." +
                    std::to_string(maxSide) + " pixels a side");
  if (out.format == ImageHeader::Format::Png) {
    // Filtered rows hold at least one byte per pixel-row start plus a bit a pixel; deflate never
    // packs more than 1032 bytes into one, so a smaller file cannot hold the image it claims.
    uint64_t raw = static_cast<uint64_t>(out.height) * (1 + (static_cast<uint64_t>(out.width) + 7) / 8);
    if (static_cast<uint64_t>(size) < raw / 1032)
      return Fail(error, fault, ImageFault::Data,
                  "a " + std::to_string(size) + "-byte PNG file cannot hold " + std::to_string(out.width) + "x" +
                      std::to_string(out.height) + " pixels");
  }
  return true;
}

bool DecodeImage(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                 std::string& error, const DecodeLimits& limits, ImageFault* fault) {
  rgba.clear();
  width = height = 0;
  ImageHeader h;
  if (!ReadImageHeader(data, size, h, error, limits.maxSide, fault)) return false;
  if (h.format == ImageHeader::Format::Jpeg) {
    bool slow = false;
    if (!DecodeJpeg(data, size, h, limits, rgba, error, slow))
      return Fail(error, fault, slow ? ImageFault::Slow : ImageFault::Data, error);
    width = h.width;
    height = h.height;
    return true;
  }
  SDL_Surface* loaded = nullptr;
  if (!DecodePng(data, size, h, loaded, error)) return Fail(error, fault, ImageFault::Data, error);
  // Bytes in R, G, B, A order whatever the file held (palette, grey, RGB).
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!conv) return Fail(error, fault, ImageFault::Data, SDL_GetError());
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
