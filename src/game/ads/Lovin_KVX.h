// The AppLovin adapter: initialises the network and listens to its event texts (reward approved,
// ad shown and hidden, load failed). The listener is found by its object's name.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/GameObject.h"

namespace wl {

class Scene;

class Lovin_KVX : public Behaviour {
 public:
  WL_COMPONENT(Lovin_KVX, Behaviour)
  static std::string sdkKey;
  Scene* ActiveSceneName = nullptr;  // the active scene, refreshed at each event
  int MenuSceneName = 1;             // build index of the menu scene
  int count = 0;                     // reloads after load failures since the last reset

  void Start() override;
  void OnDestroy() override;
  void onAppLovinEventReceived(std::string ev);

  // The reward text: at least three "|"-separated fields, the second a decimal number.
  static bool ParseRewardText(std::string_view ev, double& amount);
};

}  // namespace wl
