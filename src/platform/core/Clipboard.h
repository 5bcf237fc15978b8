// The system clipboard's text, behind a seam: the windowed front end hands it the desktop's
// clipboard; headless runs and tests keep an in-memory one, which scripts can fill.
#pragma once

#include <string>
#include <string_view>

namespace wl {

class Clipboard {
 public:
  // What a front end puts behind the seam; both calls run on the main thread.
  struct Backend {
    bool (*set)(const std::string& text);
    // At most `limit` bytes of the clipboard's text (more is cut off there); empty when it holds none.
    std::string (*get)(size_t limit);
  };
  // Longer clipboard text is cut off at this many bytes: no reader here wants more.
  static constexpr size_t kMaxBytes = 1 << 16;

  // False when the system refused it.
  static bool SetText(std::string_view text);
  static std::string GetText();
  // nullptr: the in-memory clipboard (the start-up state).
  static void SetBackend(const Backend* backend);
};

}  // namespace wl
