#include "game/ai/AIVehicle.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/ai/AIPath.h"
#include "game/race/Assists.h"
#include "game/race/GameManager.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace wl {

WL_REGISTER(AIVehicle) {
  WL_FIELD(steerSpeed);
  WL_FIELD(nextNodeDistance);
  WL_FIELD(frontPoint);
  WL_RUNTIME(currentNode);
  WL_FIELD(nextNode);
  WL_RUNTIME(targetAngle);
  WL_RUNTIME(goNextNode);
  WL_RUNTIME(idleTimer);
  WL_RUNTIME(lastSavedPos);
  WL_FIELD(EndPoint);
  WL_FIELD(CPPosition);
  WL_FIELD(vehicleControl);
  WL_METHOD(AICarControl);
  WL_METHOD(InvokePlayer);
}

void AIVehicle::OnEnable() {
  // Only the first enabling (one second after "Go") takes the start state; a finished driver
  // is never enabled again during a race.
  if (initialised_) return;
  initialised_ = true;
  if (!vehicleControl) vehicleControl = GetComponent<VehicleControl>();
  // The race's difficulty: a fixed share of the level's calibrated pace, from release to finish.
  if (VehicleControl* vc = vehicleControl.get(); vc && ThisRace().difficulty != Difficulty::Normal)
    vc->SetForwardSpeedLimit(vc->carSetting.LimitForwardSpeed * ThisRace().paceScale());
  currentNode = nextNode;
  lastSavedPos = transform();
}

void AIVehicle::Update() {
  VehicleControl* vc = vehicleControl.get();
  if (vc && vc->speed < kStuckSpeed) {
    // Slow time adds up over the whole race, not over one continuous stop.
    idleTimer += Time::deltaTime();
    if (idleTimer >= kStuckSeconds) {
      idleTimer = 0.0f;
      InvokePlayer();
    }
  }
  AICarControl();
}

void AIVehicle::AICarControl() {
  VehicleControl* vc = vehicleControl.get();
  Transform* next = nextNode.get();
  const Transform* front = frontPoint ? frontPoint.get() : transform();

  if (next && vc && vc->vehicleMode == VehicleMode::AICar) {
    // The second test stops a node already reached from asking for another advance.
    if ((front->position() - next->position()).magnitude() < nextNodeDistance && next != currentNode.get()) {
      currentNode = next;
      goNextNode = true;
    }
  }

  if (Transform* cur = currentNode.get()) {
    if (AINode* node = cur->gameObject()->GetComponent<AINode>()) {
      const float speed = vc ? vc->speed : 0.0f;
      // This uses the steering left by the previous update, as the new value is computed further
      // down. Past a braking node at speed 25, a steer of -0.4 gives a throttle of -0.4.
      AIAccel = (AISteer != 0.0f && speed > kBrakeSpeed && node->brakeing) ? -std::fabs(AISteer) : kCruiseThrottle;
      if (goNextNode) {
        nextNode = node->nextNode;
        goNextNode = false;
      }
    }
  }

  // The end of a path without a link: keep the last steering.
  next = nextNode.get();
  if (!next) return;
  const Vector3 local = transform()->InverseTransformPoint(next->position());
  // Bearing in degrees from straight ahead, positive to the right. A target at 30 degrees asks for
  // a steer of 0.5, and the clamp at 65 limits the request to about 1.08.
  targetAngle = Mathf::Clamp(std::atan2(local.x, local.z) * 57.29578f, -kMaxBearing, kMaxBearing);
  AISteer = Mathf::SmoothStep(AISteer, targetAngle / kFullLockBearing, steerSpeed / 3.0f);
}

void AIVehicle::InvokePlayer() {
  Transform* t = transform();
  const Transform* saved = lastSavedPos ? lastSavedPos.get() : t;
  ++respawns_;
  if (saved == t) {
    // No position checkpoint passed yet: the saved pose is the driver's own, and turning it round
    // would send it back down the course. It stays where it is, facing its next node.
    if (const Transform* next = nextNode.get()) {
      Vector3 d = next->position() - t->position();
      d.y = 0.0f;
      if (d.sqrMagnitude() > 1e-4f)
        t->SetPositionAndRotation(t->position(), Quaternion::Euler(0.0f, std::atan2(d.x, d.z) * 57.29578f, 0.0f));
    }
    return;
  }
  t->SetPositionAndRotation(saved->position(), saved->rotation());
  t->Rotate(Vector3::up(), 180.0f, Space::Self);
}

void AIVehicle::OnTriggerEnter(Collider* other) {
  if (!other) return;
  GameObject* go = other->gameObject();
  if (go->CompareTag(EndPoint)) {
    // Counted once, however many of its colliders touch the finish.
    if (finished_) return;
    finished_ = true;
    // A rival finishes mid-race: its line is written on the stack, not built on the heap.
    const std::string& name = gameObject()->name();
    char line[128];
    const int n = std::snprintf(line, sizeof line, "AIVehicle: %s reached the finish", name.c_str());
    if (n >= 0 && static_cast<size_t>(n) < sizeof line)
      Debug::Log(std::string_view(line, static_cast<size_t>(n)));
    else
      Debug::Log("AIVehicle: " + name + " reached the finish");
    SetEnabled(false);
    if (GameManager* gm = GameManager::instance.get()) gm->OpponentFinished();
  } else if (go->CompareTag(CPPosition)) {
    lastSavedPos = other->transform();
  }
}

void AIVehicle::OnDisable() {
  AIBrake = false;
  AIAccel = 0.0f;
  AISteer = 0.0f;
  VehicleControl* vc = vehicleControl.get();
  if (!vc) return;
  // The control is switched off too, so the values it last took from the driver are cleared here
  // directly.
  vc->SetEnabled(false);
  vc->accelFwd = 0.0f;
  vc->accelBack = 0.0f;
  vc->steerAmount = 0.0f;
  // Coast to a halt where it finished.
  if (Rigidbody* rb = vc->myRigidbody.get()) rb->drag = kFinishDrag;
}

}  // namespace wl
