// Pictures from outside the game (downloaded icons): read by the game's one image reader
// (platform/image/ImageDecode.h) with the icon's size limit and a time budget, since icons are
// decoded on the frame's thread; a file that is cut short or lies about itself never reaches the
// screen.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Texture.h"

namespace wl {

// The longest an icon may take to decode; a real icon takes a few milliseconds.
constexpr double kIconDecodeBudgetSeconds = 0.25;

// Checks the header (at most maxSide pixels a side), then decodes the whole picture. With `out`,
// fills it with the pixels, reduced by whole steps to at most keepSide a side (icons are shown
// small; a full-size copy per icon would only cost memory), and bumps its version. The error is
// worded to follow "icon N is ".
bool DecodeImage(std::string_view bytes, int maxSide, int keepSide, Texture* out, std::string& error);

}  // namespace wl
