// Internal to the physics module: the Bullet world behind the components. Game code includes
// platform/physics/Physics.h instead.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsBodies.h"

namespace wl::physics_detail {

class World : public EngineSystem {
 public:
  static World& Get();

  void EngineStarted() override;
  void EngineStopping() override;
  void PhysicsStep(float dt) override;
  void DispatchPhysicsEvents() override;

  // Component hooks.
  void ColliderCreated(Collider* c);
  void ColliderChanged(Collider* c);
  void ColliderGone(Collider* c);
  void BodyChanged(Rigidbody* rb);
  void BodyGone(Rigidbody* rb);
  void WaterEnabled(Water* w);
  void WaterDisabled(Water* w);
  Water* currentWater() const { return waters_.empty() ? nullptr : waters_.back(); }

  btRigidBody* LiveBody(const Rigidbody* rb) const;
  Rigidbody* AttachedBody(const Collider* c) const;
  // Brings the Bullet objects up to date with the components (also before queries).
  void Sync();

  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);
  void IgnoreLayers(int a, int b, bool ignore);
  bool LayersIgnored(int a, int b) const;
  bool Raycast(const Vector3& origin, const Vector3& dir, RaycastHit& hit, float maxDistance, int layerMask,
               bool hitTriggers, bool catchUp = true);

  // Filter and identity helpers used by the Bullet call-backs.
  struct Side {
    int layer = 0;
    bool trigger = false;
    int motion = 0;  // 0 static, 1 kinematic, 2 dynamic
    bool parked = false;
    const BodyRec* body = nullptr;
  };
  static Side SideOf(const btCollisionObject* o);
  bool PairWanted(const btCollisionObject* a, const btCollisionObject* b) const;

  // Counters for tests and benchmarks.
  int bodyCount() const;
  int colliderObjectCount() const;

 private:
  World() = default;
  void Reconcile();
  void ScanFieldChanges();
  void SyncPoses();
  void ApplyForces(float dt);
  void WriteBack();
  void CollectContacts();
  void Detach(ColliderRec* r);
  void Park(ColliderRec* r);
  void Unpark(ColliderRec* r);
  void Attach(ColliderRec* r, BodyRec* b);
  void CreateBody(BodyRec* b);
  void RemoveBody(BodyRec* b);
  void AddBodyToWorld(BodyRec* b);
  void UpdateMassProps(BodyRec* b);
  void ChooseShape(BodyRec* b);
  void RebuildBody(BodyRec* b);
  void PurgeContacts(const ColliderRec* r);
  void WakeAround(const btCollisionObject* o);
  BodyRec* FindBody(Collider* c) const;
  static bool UnderAnyBody(const Collider* c);
  bool BuildShape(ColliderRec* r);  // false: the collider cannot be built
  bool RefreshShape(ColliderRec* r, const ColliderShape& desc, const Vector3& scale);
  void FreeAll();
  void PregrowCaches();

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<std::unique_ptr<ColliderRec>> colliders_;  // in registration order
  std::vector<std::unique_ptr<BodyRec>> bodies_;
  std::vector<ColliderRec*> detachScratch_;  // RemoveBody's copy of a body's part lists
  std::vector<Water*> waters_;
  uint32_t nextId_ = 1;
  bool dirty_ = false;
  bool refilter_ = false;
  bool pregrowing_ = false;
  Vector3 gravity_{0, -19.62f, 0};
  uint32_t ignore_[32] = {};

  struct Pair {
    uint64_t key = 0;
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    bool trigger = false;
    int missed = 0;  // steps in a row without a contact point
  };
  struct Contact {
    Pair pair;
    ContactList contacts;  // normals point towards a
    Vector3 impulse;       // on a
  };
  std::vector<Contact> touching_;  // this step, in the order Bullet produced them
  std::vector<Pair> current_;      // this step, sorted by key
  std::vector<Pair> previous_;     // last step, sorted by key

  struct Event {
    enum Kind { TriggerEnter, TriggerExit, CollisionEnter } kind = TriggerEnter;
    Ref<Collider> a, b;
    Ref<Rigidbody> ra, rb;
    ContactList contacts;
    Vector3 relativeVelocity;  // a minus b
    Vector3 impulse;           // on a
  };
  std::vector<Event> events_;
  std::vector<Ref<Behaviour>> receiversA_, receiversB_;
  Collision collision_;
};

}  // namespace wl::physics_detail
