// Puts the desktop's clipboard behind Clipboard for as long as the window is open.
#pragma once

namespace wl::sdl_clipboard {

void Attach();
void Detach();

}  // namespace wl::sdl_clipboard
