// A treasure chest: pays 100 coins once when the player drives into it, opens its lid and goes.
#pragma once

#include <string>

#include "platform/core/GameObject.h"

namespace wl {

class ParticleSystem;
class Animator;
class Collider;

class WoodenChest : public Behaviour {
 public:
  WL_COMPONENT(WoodenChest, Behaviour)
  Ref<ParticleSystem> coinsPS;
  Ref<Animator> chestAnimator;
  std::string Player = "Player";
  Ref<Transform> banner;

  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  void DisbaleMe();
};

}  // namespace wl
