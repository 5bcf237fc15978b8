#pragma once

namespace wl {

const char* GameTitle();

}  // namespace wl
