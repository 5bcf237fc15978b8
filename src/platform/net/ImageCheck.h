// Pictures from outside the game (downloaded icons): PNG or JPEG only, their size read from the
// file's own header and refused before a single pixel is allocated, then decoded whole, so a
// file that is cut short or lies about itself never reaches the screen.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Texture.h"

namespace wl {

struct ImageInfo {
  int width = 0;
  int height = 0;
  bool png = false;  // else JPEG
};

// Reads the width and height from a PNG or JPEG header; anything else is refused.
bool ReadImageHeader(std::string_view bytes, ImageInfo& info, std::string& error);

// Checks the header (at most maxSide pixels a side), then decodes the whole picture. With `out`,
// fills it with the pixels, reduced by whole steps to at most keepSide a side (icons are shown
// small; a full-size copy per icon would only cost memory), and bumps its version.
bool DecodeImage(std::string_view bytes, int maxSide, int keepSide, Texture* out, std::string& error);

}  // namespace wl
