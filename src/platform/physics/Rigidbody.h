// The rigid body component. Its settings are plain fields that the next physics step picks up;
// forces accumulate until that step. Angular quantities are in radians.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

namespace physics_detail {
struct BodyRec;
class World;
}  // namespace physics_detail

enum class ForceMode : int {
  Force = 0,           // continuous, mass-dependent (applied over the next step)
  Impulse = 1,         // instant, mass-dependent
  VelocityChange = 2,  // instant, ignores mass
  Acceleration = 5,    // continuous, ignores mass
};

enum class CollisionDetectionMode : int { Discrete = 0, Continuous = 1 };

class Rigidbody : public Behaviour {
 public:
  WL_COMPONENT(Rigidbody, Behaviour)
  float mass = 1.0f;
  float drag = 0.0f;          // linear damping per second: v *= 1 / (1 + drag * dt)
  float angularDrag = 0.05f;  // the same for spin
  bool useGravity = true;
  bool isKinematic = false;  // follows its transform, pushes others, still raises triggers
  bool freezeRotation = false;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

  ~Rigidbody() override;
  void Prepare() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  void AddForce(const Vector3& f, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& f, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

  Vector3 position() const;
  Quaternion rotation() const;
  // Both move the transform; a kinematic body sweeps there during the next step, a dynamic one
  // is placed there keeping its velocity.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

 private:
  friend class physics_detail::World;
  physics_detail::BodyRec* rec_ = nullptr;
  // State kept while the body is not in the world (and forces waiting for the next step).
  Vector3 velocity_, angularVelocity_;
  Vector3 force_, torque_;        // newtons, newton-metres (world)
  Vector3 accel_, angularAccel_;  // mass-independent parts
  bool wakeRequested_ = false;
  bool sleepRequested_ = false;
  bool reportedBadInput_ = false;
  bool Accept(const Vector3& v, const char* what);
};

}  // namespace wl
