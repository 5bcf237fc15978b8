// The desktop's clipboard behind Clipboard, while a window is open (SDL needs its video system).
#include "platform/runner/ClipboardSDL.h"

#include <SDL.h>

#include <cstring>

#include "platform/core/Clipboard.h"

namespace wl::sdl_clipboard {

namespace {

bool Set(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

std::string Get(size_t limit) {
  char* text = SDL_GetClipboardText();  // never null; an empty string on failure
  std::string out;
  if (text) {
    out.assign(text, strnlen(text, limit + 1));
    SDL_free(text);
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

const Clipboard::Backend kBackend{Set, Get};

}  // namespace

void Attach() { Clipboard::SetBackend(&kBackend); }
void Detach() { Clipboard::SetBackend(nullptr); }

}  // namespace wl::sdl_clipboard
