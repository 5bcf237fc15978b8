// The on-screen steering wheel: dragging around its centre turns it, up to
// ±maximumSteeringAngle; let go, it springs back to the centre at wheelReleasedSpeed. Every frame
// it calls its steer bindings with wheel angle / maximumSteeringAngle (−1 full left … 1 full right)
// and turns its own rectangle to show the angle.
#pragma once

#include <vector>

#include "platform/ui/Selectable.h"

namespace wl {

class SteeringWheel : public Behaviour, public PointerHandler {
 public:
  WL_COMPONENT(SteeringWheel, Behaviour)
  float maximumSteeringAngle = 200.0f;  // degrees either way
  float wheelReleasedSpeed = 200.0f;    // degrees per second back to the centre
  std::vector<BoundCall> onSteer;       // an operation taking a number (the steering amount)

  float wheelAngle() const { return angle_; }  // degrees, positive clockwise (to the right)
  float value() const { return maximumSteeringAngle > 0 ? angle_ / maximumSteeringAngle : 0.0f; }
  bool isHeld() const { return held_; }

  bool HandlesPress() const override { return true; }
  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  Vector2 Centre() const;
  float angle_ = 0;
  bool held_ = false;
  int pointer_ = -1;
  Vector2 last_;
};

}  // namespace wl
