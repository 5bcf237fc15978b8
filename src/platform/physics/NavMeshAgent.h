// A navigation agent for open water: plans a path of corners from its object to a destination
// round the solid colliders in between (straight when the way is clear, else through the first
// clear detour to either side), and walks it at `speed` (0: plans but never moves).
#pragma once

#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class NavMeshAgent : public Behaviour {
 public:
  WL_COMPONENT(NavMeshAgent, Behaviour)
  float speed = 3.5f;       // units per second
  float radius = 1.0f;      // kept this far from what it plans round
  float detourStep = 8.0f;  // sideways spacing of the detours tried
  int detourTries = 8;      // per side
  Vector3 destination;

  NavMeshAgent();
  void Prepare() override;
  void Update() override;
  // Plans at once (also when only the object moved since the last plan).
  bool SetDestination(const Vector3& target);
  bool hasPath() const { return corners_.size() >= 2; }
  // The path's corners, the agent's position first.
  const std::vector<Vector3>& corners() const { return corners_; }

 private:
  bool Clear(const Vector3& a, const Vector3& b) const;
  std::vector<Vector3> corners_;
  Vector3 plannedFrom_, plannedTo_;
  bool planned_ = false;
};

}  // namespace wl
