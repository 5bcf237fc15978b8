// Base64 (the standard alphabet with '=' padding) for binary values kept in text, such as a
// stored best run.
#pragma once

#include <string>
#include <string_view>

namespace wl {

std::string Base64Encode(std::string_view bytes);
// False for anything but whole padded groups of the standard alphabet (no spaces, no line breaks);
// out then holds nothing useful.
bool Base64Decode(std::string_view text, std::string& out);

}  // namespace wl
