// The game's own ads, which the local ad service shows on its full-screen cards, its banner and as
// native ads. The platform has none of its own: the game registers them at start-up, as it
// registers its sounds. With none registered the cards show a plain backdrop and no text.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Texture.h"

namespace wl {

struct HouseAd {
  // The translation rows "<textKey>.headline", "<textKey>.body" and "<textKey>.action"; the
  // English texts below stand in where the table has no row.
  std::string textKey;
  std::string headline, body, action;
  Color backdrop;  // the full-screen card's background
  // Draws the ad's picture; called again after the asset registry has freed the last one.
  std::function<std::unique_ptr<Texture>()> picture;
  bool banner = false;  // the banner strip shows the first ad registered with this set
  // What the native ad's call to action does when pressed (opens what the ad shows); none: nothing.
  std::function<void()> open;
};

struct HouseAds {
  // Ads are shown in the order registered; registering another textKey adds one, the same key
  // replaces it.
  static void Register(HouseAd ad);
};

}  // namespace wl
