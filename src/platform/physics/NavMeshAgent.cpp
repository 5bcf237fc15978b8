/*
 * Plans a path of two or three corners past solid obstacles and moves the object along it.
 * SetDestination tests the way with Clear and fills the corner list; Update walks towards the
 * second corner and drops it on arrival. The first corner is kept at the agent's position, so a
 * single remaining corner means it has arrived.
 */
#include "platform/physics/NavMeshAgent.h"

#include "platform/core/Time.h"
#include "platform/physics/Physics.h"

namespace wl {

WL_REGISTER(NavMeshAgent) {
  WL_FIELD(speed);
  WL_FIELD(radius);
  WL_FIELD(detourStep);
  WL_FIELD(detourTries);
  WL_RUNTIME(destination);
}

NavMeshAgent::NavMeshAgent() = default;

void NavMeshAgent::Prepare() { corners_.reserve(4); }

bool NavMeshAgent::Clear(const Vector3& a, const Vector3& b) const {
  Vector3 d = b - a;
  float len = d.magnitude();
  if (len < 1e-4f) return true;
  Vector3 dir = d * (1.0f / len);
  Vector3 side = Vector3::Cross(Vector3::up(), dir).normalized() * radius;
  RaycastHit hit;
  // The middle and both edges of the agent's lane.
  for (const Vector3& o : {Vector3::zero(), side, side * -1.0f}) {
    if (Physics::Raycast(a + o, dir, hit, len) && hit.collider && hit.collider->transform() != transform() &&
        !hit.collider->transform()->IsChildOf(transform()))
      return false;
  }
  return true;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  destination = target;
  Vector3 from = transform()->position();
  // An unchanged start and target reuse the plan, so calling this every frame is cheap.
  if (planned_ && from == plannedFrom_ && target == plannedTo_) return hasPath();
  planned_ = true;
  plannedFrom_ = from;
  plannedTo_ = target;
  corners_.clear();
  corners_.push_back(from);
  if (!Clear(from, target)) {
    Vector3 d = target - from;
    Vector3 side = Vector3::Cross(Vector3::up(), d).normalized();
    Vector3 mid = from + d * 0.5f;
    // Tries both sides before going wider: a step of 8 tests 8 units out, then 16. If none is
    // clear, the path stays straight.
    for (int k = 1; k <= detourTries; ++k) {
      bool found = false;
      for (float s : {1.0f, -1.0f}) {
        Vector3 via = mid + side * (s * detourStep * static_cast<float>(k));
        if (Clear(from, via) && Clear(via, target)) {
          corners_.push_back(via);
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
  corners_.push_back(target);
  return true;
}

void NavMeshAgent::Update() {
  if (speed <= 0 || corners_.size() < 2) return;
  Transform* t = transform();
  Vector3 p = Vector3::MoveTowards(t->position(), corners_[1], speed * Time::deltaTime());
  t->SetPosition(p);
  if (p == corners_[1]) corners_.erase(corners_.begin() + 1);
  corners_[0] = p;
  // Keeps the agent's own walking from counting as a move that needs a new plan.
  plannedFrom_ = p;
}

}  // namespace wl
