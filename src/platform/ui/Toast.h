// A short on-screen notice near the bottom of the screen that disappears by itself. Showing one
// replaces the one on screen and reports its text to the trace (as the text of "Toast").
#pragma once

#include <string>

namespace wl {

class Toast {
 public:
  static constexpr float kShort = 2.0f;  // seconds of real time
  static constexpr float kLong = 3.5f;
  static void Show(const std::string& text, float seconds = kShort);
  static bool visible();
  static const std::string& text();  // the last notice shown
};

}  // namespace wl
