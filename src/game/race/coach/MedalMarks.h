// The menus' medals: the small mark on each level tile, and the mode card's "12 / 60 medals".
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace wl {

class RaceModeRules;

// Shows each tile's "Medal" child in the colour of the level's stored medal ("A" on it when won
// with an assist), hidden on a level without one.
void ShowMedalMarks(const std::vector<Ref<Button>>& tiles, const RaceModeRules& rules);

// On the racing level screen: each open tile's "Rivals" lines (each rival's name and the time it is
// tuned to there) and the screen's "RivalsPace" note; hidden on other screens.
void ShowRivals(Transform* screen, const std::vector<Ref<Button>>& tiles, const RaceModeRules& rules, int open);

// On a mode card's label: the medals won in the mode (number RaceMode) out of the most there are,
// counted each time the card shows.
class MedalCount : public Behaviour {
 public:
  WL_COMPONENT(MedalCount, Behaviour)
  int mode = 1;

  void OnEnable() override;
};

}  // namespace wl
