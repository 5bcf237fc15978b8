// The race screen's colours for what they tell (ahead or behind, the riders' ranks): the usual ones
// or, with the "Palette" setting, a colour-blind-safe set whose splits also carry a shape.
#pragma once

#include "platform/core/Math.h"

namespace wl::hud_palette {

// The stored choice: 1 colour-blind safe, else the usual colours.
bool ColourBlindSafe();

// Blue and orange stay apart for every kind of colour blindness, and each keeps at least 4.5:1
// against the dark bands and the panels they are shown on.
inline constexpr Color kSafeAhead{0.35f, 0.7f, 1.0f, 1.0f};
inline constexpr Color kSafeBehind{1.0f, 0.6f, 0.1f, 1.0f};
inline constexpr Color kSafeRank{0.95f, 0.9f, 0.3f, 1.0f};
// The shapes the safe palette puts before a split: time lost points up, time gained down.
inline constexpr const char* kAheadShape = "\u25bc ";
inline constexpr const char* kBehindShape = "\u25b2 ";
inline constexpr const char* kEvenShape = "= ";

}  // namespace wl::hud_palette
