// Where a block of text sits against its place: the widgets' labels (Text) and the world's text
// (TextMesh) share it, and scenes store it as its number (0 upper left ... 8 lower right).
#pragma once

namespace wl {

enum class TextAnchor : int {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// 0 left, 1 centre, 2 right.
constexpr int AnchorColumn(TextAnchor a) { return static_cast<int>(a) % 3; }
// 0 upper, 1 middle, 2 lower.
constexpr int AnchorRow(TextAnchor a) { return static_cast<int>(a) / 3; }

}  // namespace wl
