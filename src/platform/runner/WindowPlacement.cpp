/*
 * Sizes are worked out inside the usable area less the frame's borders, and positions refer to the
 * client area, so a position's lower bound is the area's origin plus the left or top border.
 * Centring goes through the same clamping as a stored place, and every result is computed in 64
 * bits before it is narrowed to int.
 */
#include "platform/runner/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace wl {

namespace {

// When the range is empty (hi below lo), lo wins; std::clamp alone would be undefined there.
int ClampToInt(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  return static_cast<int>(std::clamp(v, lo, std::max(lo, hi)));
}

// The 16:9 rect of `share` of the area, never below the minimum window.
WindowRect SixteenByNine(double share, std::int64_t aw, std::int64_t ah) {
  // The tighter side sets the scale: 0.75 of 1920x1040 gives min(90, 86.67), so 1387x780.
  const double scale = std::min(share * static_cast<double>(aw) / 16.0, share * static_cast<double>(ah) / 9.0);
  return {0, 0, std::max(kWindowMinWidth, static_cast<int>(std::lround(16.0 * scale))),
          std::max(kWindowMinHeight, static_cast<int>(std::lround(9.0 * scale)))};
}

}  // namespace

bool PlausibleWindowSize(std::int64_t w, std::int64_t h) {
  return w >= kWindowMinWidth && h >= kWindowMinHeight && w <= kWindowMaxWidth && h <= kWindowMaxHeight;
}

WindowRect FirstWindowSize(const WindowRect& usable, const WindowFrame& frame) {
  const std::int64_t aw = std::int64_t{usable.w} - frame.left - frame.right;
  const std::int64_t ah = std::int64_t{usable.h} - frame.top - frame.bottom;
  if (aw <= 0 || ah <= 0) return {0, 0, kWindowDefaultWidth, kWindowDefaultHeight};
  const WindowRect large = SixteenByNine(0.75, aw, ah);
  if (large.w >= kWindowDefaultWidth) return large;
  // An area of 1366x728 lands here, as three quarters of it is only 971 wide; with 698 high, 720
  // no longer fits and the result is 1117x628.
  if (aw >= kWindowDefaultWidth && ah >= kWindowDefaultHeight) return {0, 0, kWindowDefaultWidth, kWindowDefaultHeight};
  // Leave room for the desktop's panels beside what the frame takes.
  return SixteenByNine(0.9, aw, ah);
}

WindowRect FitOnDisplay(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const WindowRect& usable,
                        const WindowFrame& frame) {
  const std::int64_t ux = usable.x, uy = usable.y;
  const std::int64_t aw = std::int64_t{usable.w} - frame.left - frame.right;
  const std::int64_t ah = std::int64_t{usable.h} - frame.top - frame.bottom;
  WindowRect r;
  r.w = ClampToInt(w, kWindowMinWidth, std::max<std::int64_t>(kWindowMinWidth, aw));
  r.h = ClampToInt(h, kWindowMinHeight, std::max<std::int64_t>(kWindowMinHeight, ah));
  // Uses the width already shrunk above. If even the minimum is wider than the area, the left edge
  // is kept and the right one overhangs.
  r.x = ClampToInt(x, ux + frame.left, ux + frame.left + aw - r.w);
  r.y = ClampToInt(y, uy + frame.top, uy + frame.top + ah - r.h);
  return r;
}

WindowRect CentreOnDisplay(int w, int h, const WindowRect& usable, const WindowFrame& frame) {
  const std::int64_t aw = std::int64_t{usable.w} - frame.left - frame.right;
  const std::int64_t ah = std::int64_t{usable.h} - frame.top - frame.bottom;
  return FitOnDisplay(usable.x + frame.left + (aw - w) / 2, usable.y + frame.top + (ah - h) / 2, w, h, usable, frame);
}

bool CentreOnArea(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const WindowRect& usable) {
  // The far edges are exclusive, so a centre on the border between two adjoining displays counts
  // for one only.
  const std::int64_t cx = x + w / 2, cy = y + h / 2;
  return cx >= usable.x && cx < std::int64_t{usable.x} + usable.w && cy >= usable.y &&
         cy < std::int64_t{usable.y} + usable.h;
}

}  // namespace wl
