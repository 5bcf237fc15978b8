// The achievements panel: shows each entry's state from the store, a badge while a reward waits,
// and pays an entry's reward once when it is claimed.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

struct Achievements {
  WL_STRUCT(Achievements)
  Ref<GameObject> claimButton;
  Ref<GameObject> claimedImage;
  int reward = 0;
};

class AchievementsManager : public Behaviour {
 public:
  WL_COMPONENT(AchievementsManager, Behaviour)
  std::vector<Achievements> achievements;
  Ref<GameObject> notification;
  bool canNotify = false;

  void OnEnable() override;
  void ClaimAchievement(int i);
};

}  // namespace wl
