/*
 * Decodes an image held in memory within a side limit and a time budget, turns a failure into a
 * readable error, and on success can store a reduced copy in a texture. With a null out it only
 * tests that the image decodes. On failure out stays untouched, version included.
 */
#include "platform/net/ImageCheck.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/image/ImageDecode.h"

namespace wl {

bool DecodeImage(std::string_view bytes, int maxSide, int keepSide, Texture* out, std::string& error) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  ImageHeader header;
  ImageFault fault = ImageFault::None;
  std::string why;
  int srcW = 0, srcH = 0;
  std::vector<uint8_t> px;
  if (!DecodeImage(data, bytes.size(), srcW, srcH, px, why, DecodeLimits{maxSide, kIconDecodeBudgetSeconds}, &fault)) {
    switch (fault) {
      case ImageFault::NotAnImage: error = "not a PNG or JPEG image"; break;
      case ImageFault::Size:
        // The header is read separately to get the width and height for the message.
        ReadImageHeader(data, bytes.size(), header, why, 1 << 16);
        error = "an image of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                " pixels (at most " + std::to_string(maxSide) + " a side)";
        break;
      case ImageFault::Header: error = why; break;
      default: error = "the image does not decode: " + why; break;
    }
    return false;
  }
  if (out) {
    // Finds the smallest whole step that brings both sides, rounded up, within keepSide, which
    // must be at least 1. For 300 x 200 and keepSide 128, step 2 gives 150 x 100, still too wide,
    // and step 3 gives 100 x 67.
    int step = 1;
    while ((srcW + step - 1) / step > keepSide || (srcH + step - 1) / step > keepSide) ++step;
    const int w = (srcW + step - 1) / step, h = (srcH + step - 1) / step;
    std::vector<uint8_t> kept(static_cast<size_t>(w) * h * 4);
    // Averages each step x step block (the edge blocks may be smaller).
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned sum[4] = {0, 0, 0, 0};
        unsigned count = 0;
        // Rounding up leaves at least one source pixel in each block, so count is never zero; in
        // that example the last row covers source rows 198 and 199 only.
        for (int sy = y * step; sy < std::min((y + 1) * step, srcH); ++sy)
          for (int sx = x * step; sx < std::min((x + 1) * step, srcW); ++sx) {
            const uint8_t* p = px.data() + (static_cast<size_t>(sy) * srcW + sx) * 4;
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
            ++count;
          }
        for (int c = 0; c < 4; ++c)
          kept[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(sum[c] / count);
      }
    out->width = w;
    out->height = h;
    out->rgba = std::move(kept);
    ++out->version;
  }
  return true;
}

}  // namespace wl
