// Table keys of the pieces the game composes at run time (the labels' keys live in the scenes).
// The localization test checks that each is a row of the table.
#pragma once

#include <array>
#include <string>

namespace wl::loc {

inline const std::string kBuy = "showroom.buy";      // "Buy: " before a price
inline const std::string kYou = "race.you";          // the player's row of the standings
inline const std::string kGo = "race.go";            // the countdown's last step
inline const std::string kNoVideo = "ads.no_video";  // the notice when no video can play
inline const std::string kPlace = "race.place.";     // followed by 1…8: a racer's standing
inline const std::array<const std::string*, 4> kAll = {&kBuy, &kYou, &kGo, &kNoVideo};

}  // namespace wl::loc
