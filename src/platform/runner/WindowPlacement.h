// Where and how large the window opens, as plain arithmetic over the display's usable area and
// the window manager's frame, so the rules can be tested without a display. Positions and sizes
// are the client area's (what SDL reports for the window), in window points.
#pragma once

#include <cstdint>

namespace wl {

struct WindowRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowRect&) const = default;
};

// The decorations a window manager draws around the client area (zero without one).
struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const WindowFrame&) const = default;
};

inline constexpr int kWindowDefaultWidth = 1280, kWindowDefaultHeight = 720;
inline constexpr int kWindowMinWidth = 320, kWindowMinHeight = 180;
// A stored size beyond these is not a window anyone left behind (8K is the largest display kept).
inline constexpr int kWindowMaxWidth = 7680, kWindowMaxHeight = 4320;

// Whether a stored size can be a window's at all (else the first window's size is used).
bool PlausibleWindowSize(std::int64_t w, std::int64_t h);

// The first window's size on a display: three quarters of the usable area at 16:9 on a large
// display, 1280x720 where that fits with its frame, else nine tenths of what is left at 16:9.
WindowRect FirstWindowSize(const WindowRect& usable, const WindowFrame& frame);

// The client rect whose frame lies wholly inside the usable area: the size shrunk to what fits
// (never below the minimum), the position moved in. Wide integers take stored values as they are.
WindowRect FitOnDisplay(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const WindowRect& usable,
                        const WindowFrame& frame);

// The first window centred on the usable area, its frame included.
WindowRect CentreOnDisplay(int w, int h, const WindowRect& usable, const WindowFrame& frame);

// Whether the centre of a stored client rect lies on the usable area.
bool CentreOnArea(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const WindowRect& usable);

}  // namespace wl
