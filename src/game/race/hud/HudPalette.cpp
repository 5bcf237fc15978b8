/*
 * Reads the palette setting on each call, so nothing here goes stale.
 */
#include "game/race/hud/HudPalette.h"

#include "game/progress/PrefKeys.h"
#include "platform/prefs/Prefs.h"

namespace wl::hud_palette {

bool ColourBlindSafe() { return Prefs::GetInt(PrefKeys::Palette, PrefKeys::PaletteDefault) == 1; }

}  // namespace wl::hud_palette
