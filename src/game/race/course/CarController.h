// The player's trigger handler: checkpoints in order behind the direction arrow, pickups, props,
// the finish, and the forward props volume stretched with speed.
#pragma once

#include <string>

#include "platform/core/GameObject.h"

namespace wl {

class ParticleSystem;
class Collider;
struct Collision;
class VehiclePhysicsController;

class CarController : public Behaviour {
 public:
  WL_COMPONENT(CarController, Behaviour)
  Ref<Transform> arrow;
  Ref<Transform> currentWaypoint;
  int waypointCounter = 0;
  Ref<ParticleSystem> checkPointPS;
  Ref<ParticleSystem> coinPS;
  Ref<Transform> propsTrigger;
  Vector3 propsTriggerScale;
  Ref<VehiclePhysicsController> vehoicleController;
  int tempCounter = 0;
  std::string Waypoint = "Waypoint";
  std::string CPPosition = "CPPosition";
  std::string EndPoint = "EndPoint";
  std::string Coin = "Coin";
  std::string Gift = "Gift";
  std::string Ball = "Ball";
  std::string Props = "Props";
  std::string CoinGift = "CoinGift";
  WaitForSeconds wait{0.02f};
  Vector3 scale;
  Vector3 scaleInc{0.15f, 0.15f, 2.7f};

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  void OnCollisionEnter(const Collision& collision) override;

  // Grows a newly revealed checkpoint into view over about 0.4 seconds.
  Routine ScaleWaypoint(Transform* waypoint);
};

}  // namespace wl
