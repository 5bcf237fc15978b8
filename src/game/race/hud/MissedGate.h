// Tells the player at once that a gate was missed: when the bike crosses a gate further down the
// course than the next one, or leaves the next one more than leftBehindDistance behind while
// heading away, a notice shows and the direction arrow pulses until the bike turns back towards
// the next gate (or takes it). The finish's own warning about missing checkpoints is unchanged.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class GameManager;

class CarController;

class MissedGate : public Behaviour {
 public:
  WL_COMPONENT(MissedGate, Behaviour)
  Ref<GameObject> notice;
  float leftBehindDistance = 30.0f;
  // Half the width of a gate's opening, and a little over, for crossing a later gate.
  float gateHalfWidth = 6.0f;
  float minNoticeSeconds = 2.0f;
  float pulseAmount = 0.4f;  // the arrow grows by up to this fraction
  float pulseRate = 2.5f;    // pulses per second

  bool gateMissed = false;
  int nextGate = 0;  // index of the gate the arrow points at; the finish counts after the checkpoints

  void Start() override;
  void LateUpdate() override;

 private:
  Transform* Gate(int index) const;
  void Miss();
  void TurnedBack();

  Ref<GameManager> race_;  // the controller of the watched race, from Start on
  Ref<CarController> car_;
  Ref<Transform> arrow_;
  Vector3 arrowScale_ = Vector3::one();
  int gateCount_ = 0;         // checkpoints plus the finish
  std::vector<float> along_;  // last signed distance past each gate, along the way through it
  float missedAt_ = 0.0f;
  bool active_ = false;
};

}  // namespace wl
