// The physics components: reflection, and the thin layer over the world.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Application.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Waves.h"

namespace wl {

using physics_detail::FromBt;
using physics_detail::ToBt;
using physics_detail::World;

// ---- colliders --------------------------------------------------------------------------------

WL_REGISTER(Collider) {
  WL_FIELD(isTrigger);
  WL_FIELD(center);
  WL_FIELD(friction);
  WL_FIELD(bounciness);
}
WL_REGISTER(BoxCollider) { WL_FIELD(size); }
WL_REGISTER(SphereCollider) { WL_FIELD(radius); }
WL_REGISTER(CapsuleCollider) {
  WL_FIELD(radius);
  WL_FIELD(height);
  WL_FIELD(direction);
}
// The arrays are listed here, but the revision counter behind MarkMeshChanged() is not, so writing
// the fields does not by itself mark the mesh as edited.
WL_REGISTER(MeshCollider) {
  WL_FIELD(vertices);
  WL_FIELD(triangles);
  WL_FIELD(convex);
}

void Collider::Prepare() { World::Get().ColliderCreated(this); }
// The world is called only while a record is attached; a collider without one is destroyed without
// touching the world.
Collider::~Collider() {
  if (rec_) World::Get().ColliderGone(this);
}
// Enabling and disabling send the same call with no on or off flag, so the world has to read the
// present state from the component itself.
void Collider::OnEnable() { World::Get().ColliderChanged(this); }
void Collider::OnDisable() { World::Get().ColliderChanged(this); }
void Collider::OnDestroy() { World::Get().ColliderGone(this); }
Rigidbody* Collider::attachedRigidbody() const { return World::Get().AttachedBody(this); }

// Builds a half-extent box in the object's frame, then takes the min and max of its eight
// transformed corners, which covers rotation and scale together. The result encloses the shape but
// may be larger: at unit scale, a sphere of radius 0.5 turned 45 degrees about y gets bounds
// reaching about 0.71 along x and z.
void Collider::GetWorldBounds(Vector3& mn, Vector3& mx) const {
  const ColliderShape s = shape();
  Vector3 half;
  switch (s.kind) {
    case ColliderShape::Kind::Box: half = s.size * 0.5f; break;
    case ColliderShape::Kind::Sphere: half = Vector3::one() * s.radius; break;
    case ColliderShape::Kind::Capsule:
      half = Vector3::one() * s.radius;
      // Half the end-to-end height along the axis, but never less than the radius: with radius
      // 0.5, height 2 gives 1, while height 0.6 gives 0.5, the box of a sphere. The clamp keeps
      // the index on one of the three axes.
      half[std::clamp(s.direction, 0, 2)] = std::max(s.radius, s.height * 0.5f);
      break;
    case ColliderShape::Kind::Mesh: {
      auto* m = static_cast<const MeshCollider*>(this);
      // No points means no extent, and front() below needs at least one, so the bounds collapse to
      // the object's position.
      if (m->vertices.empty()) {
        mn = mx = transform()->position();
        return;
      }
      Vector3 lo = m->vertices.front(), hi = lo;
      for (const Vector3& v : m->vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
      }
      half = (hi - lo) * 0.5f;
      // The box below is around the vertices' middle, not the centre offset.
      const Matrix4x4 m4 = transform()->localToWorldMatrix();
      const Vector3 mid = (lo + hi) * 0.5f + center;
      // The middle lies inside the box, so starting from it is sound: the corners can only widen
      // the bounds.
      mn = mx = m4.MultiplyPoint3x4(mid);
      for (int i = 0; i < 8; ++i) {
        Vector3 corner = mid +
                         Vector3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        Vector3 w = m4.MultiplyPoint3x4(corner);
        mn = {std::min(mn.x, w.x), std::min(mn.y, w.y), std::min(mn.z, w.z)};
        mx = {std::max(mx.x, w.x), std::max(mx.y, w.y), std::max(mx.z, w.z)};
      }
      return;
    }
  }
  const Matrix4x4 m4 = transform()->localToWorldMatrix();
  mn = mx = m4.MultiplyPoint3x4(center);
  // Bits 0, 1 and 2 of i pick the sign on x, y and z, so 0 to 7 visits each corner once; i = 5
  // gives +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    Vector3 corner = center +
                     Vector3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
    Vector3 w = m4.MultiplyPoint3x4(corner);
    mn = {std::min(mn.x, w.x), std::min(mn.y, w.y), std::min(mn.z, w.z)};
    mx = {std::max(mx.x, w.x), std::max(mx.y, w.y), std::max(mx.z, w.z)};
  }
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.size = size;
  return s;
}
ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.radius = radius;
  return s;
}
ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.radius = radius;
  s.height = height;
  // An axis out of range is pulled to the nearest valid one, so 5 becomes 2, and users of the
  // shape can index by it.
  s.direction = std::clamp(direction, 0, 2);
  return s;
}
// Carries only the kind, since ColliderShape has no room for points. Two mesh shapes therefore
// compare equal whatever their vertices, and edits have to be noticed through meshRevision()
// instead.
ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  return s;
}

const std::string& Collision::tag() const {
  // The function returns a reference, so the fallback for a missing object has to outlive the
  // call.
  static const std::string empty;
  return gameObject ? gameObject->tag() : empty;
}

// ---- rigid body -------------------------------------------------------------------------------

WL_REGISTER(Rigidbody) {
  WL_FIELD(mass);
  WL_FIELD(drag);
  WL_FIELD(angularDrag);
  WL_FIELD(useGravity);
  WL_FIELD(isKinematic);
  WL_FIELD(freezeRotation);
  WL_FIELD(collisionDetectionMode);
  WL_METHOD(WakeUp);
  WL_METHOD(Sleep);
}

Rigidbody::~Rigidbody() {
  if (rec_) World::Get().BodyGone(this);
}
// Known from the moment it exists, like a collider: a piece that is switched on mid-race (a
// smashed barrel's chunks) finds its record already made.
void Rigidbody::Prepare() { World::Get().BodyChanged(this); }
void Rigidbody::OnEnable() { World::Get().BodyChanged(this); }
void Rigidbody::OnDisable() { World::Get().BodyChanged(this); }
void Rigidbody::OnDestroy() { World::Get().BodyGone(this); }

// Non-finite numbers would poison the whole world; they are refused, and said so once.
bool Rigidbody::Accept(const Vector3& v, const char* what) {
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
  // One flag serves every kind of input on this body, so after the first refusal later ones are
  // dropped silently. Callers get no error back; the old value simply stays.
  if (!reportedBadInput_)
    Debug::LogError(std::string("Rigidbody on ") + (gameObject() ? gameObject()->path() : std::string("?")) +
                    ": ignored a " + what + " that is not a finite number");
  reportedBadInput_ = true;
  return false;
}

// Bullet holds the value while the body is live; otherwise the stored copy that SetVelocity writes
// is returned, so a velocity set early still reads back.
Vector3 Rigidbody::velocity() const {
  if (btRigidBody* b = World::Get().LiveBody(this)) return FromBt(b->getLinearVelocity());
  return velocity_;
}
void Rigidbody::SetVelocity(const Vector3& v) {
  if (!Accept(v, "velocity")) return;
  if (btRigidBody* b = World::Get().LiveBody(this)) {
    b->setLinearVelocity(ToBt(v));
    // Bullet does not wake a sleeping body when its velocity is set, so motion needs the explicit
    // activate. Setting zero skips it, so that stopping a resting body does not wake it.
    if (v != Vector3::zero()) b->activate(true);
  } else {
    velocity_ = v;
  }
}
Vector3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = World::Get().LiveBody(this)) return FromBt(b->getAngularVelocity());
  return angularVelocity_;
}
void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (!Accept(w, "angular velocity")) return;
  if (btRigidBody* b = World::Get().LiveBody(this)) {
    b->setAngularVelocity(ToBt(w));
    if (w != Vector3::zero()) b->activate(true);
  } else {
    angularVelocity_ = w;
  }
}
// Linear velocity plus spin crossed with the arm from the body's position. A body at rest spinning
// at (0, 2, 0) moves a point 3 units along x at (0, 0, -6).
Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
  return velocity() + Vector3::Cross(angularVelocity(), p - position());
}

// The body's pose, unless its transform was moved since the last step: then the transform is
// where the body is about to be.
Vector3 Rigidbody::position() const {
  btRigidBody* b = World::Get().LiveBody(this);
  if (b && transform()->version() == rec_->version) return FromBt(b->getWorldTransform().getOrigin());
  return transform()->position();
}
Quaternion Rigidbody::rotation() const {
  btRigidBody* b = World::Get().LiveBody(this);
  if (b && transform()->version() == rec_->version) return FromBt(b->getWorldTransform().getRotation());
  return transform()->rotation();
}
// Only the transform is written; position() then sees a version that differs from the record's and
// answers with the new place before the next step.
void Rigidbody::MovePosition(const Vector3& p) { transform()->SetPosition(p); }
void Rigidbody::MoveRotation(const Quaternion& q) { transform()->SetRotation(q); }

namespace {
// A mass that is zero, negative or not finite counts as 1, which keeps the divisions below finite.
// Buoyancy applies the same fallback when it works out lift.
float UsableMass(float m) { return std::isfinite(m) && m > 0.0f ? m : 1.0f; }
}  // namespace

// Force and Acceleration are summed for later, while Impulse and VelocityChange alter the velocity
// at once and show in velocity() right away. With mass 2, an impulse of 4 adds 2 units per second.
void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  // Accept comes last, so calls on kinematic bodies and zero forces return without a log entry. A
  // NaN never equals zero and so does reach the check.
  if (isKinematic || f == Vector3::zero() || !Accept(f, "force")) return;
  const float m = UsableMass(mass);
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: accel_ += f; break;
    case ForceMode::Impulse: SetVelocity(velocity() + f / m); break;
    case ForceMode::VelocityChange: SetVelocity(velocity() + f); break;
  }
}
void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
  if (isKinematic || freezeRotation || t == Vector3::zero() || !Accept(t, "torque")) return;
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    case ForceMode::Acceleration: angularAccel_ += t; break;
    case ForceMode::VelocityChange: SetAngularVelocity(angularVelocity() + t); break;
    case ForceMode::Impulse:
      // A live body lets Bullet apply its real inertia. The fallback divides by 0.4 times the
      // mass: for mass 2 that is 0.8, so an impulse of 4 adds 5 radians per second.
      if (btRigidBody* b = World::Get().LiveBody(this)) {
        b->applyTorqueImpulse(ToBt(t));
        b->activate(true);
      } else {
        // Not in the world yet: treat the body as a unit sphere of its mass.
        SetAngularVelocity(angularVelocity() + t / (0.4f * UsableMass(mass)));
      }
      break;
  }
}
void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
  if (isKinematic || f == Vector3::zero() || !Accept(f, "force") || !Accept(p, "force position")) return;
  // The arm runs from the body's position to the point of application; an arm of (1, 0, 0) under a
  // force of (0, 10, 0) adds a torque of (0, 0, 10).
  const Vector3 arm = p - position();
  const float m = UsableMass(mass);
  switch (mode) {
    case ForceMode::Force:
      force_ += f;
      if (!freezeRotation) torque_ += Vector3::Cross(arm, f);
      break;
    case ForceMode::Acceleration:
      // Turned into a force by the mass, so that the push and the torque it causes are in the same
      // units.
      force_ += f * m;
      if (!freezeRotation) torque_ += Vector3::Cross(arm, f * m);
      break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      // Both modes become one impulse, because applyImpulse expects mass times velocity.
      const Vector3 j = mode == ForceMode::Impulse ? f : f * m;
      if (btRigidBody* b = World::Get().LiveBody(this)) {
        b->applyImpulse(ToBt(j), ToBt(arm));
        b->activate(true);
      } else {
        SetVelocity(velocity() + j / m);
      }
      break;
    }
  }
}

// A body that is not live reports false, so false does not prove that it is moving or even in the
// world.
bool Rigidbody::IsSleeping() const {
  btRigidBody* b = World::Get().LiveBody(this);
  return b && !b->isActive();
}
// Sleep and WakeUp only leave a request; IsSleeping() does not change through the call itself.
void Rigidbody::Sleep() { sleepRequested_ = true; }
void Rigidbody::WakeUp() { wakeRequested_ = true; }

// ---- water ------------------------------------------------------------------------------------

WL_REGISTER(Water) {
  WL_FIELD(level);
  WL_FIELD(swell);
  WL_FIELD(length);
}

namespace {
// A stretch that does not read (0, negative, not a number) is the table's own.
float Stretch(float length) { return std::isfinite(length) && length > 0.01f ? length : 1.0f; }
}  // namespace

float Water::SurfaceHeight() const { return transform()->position().y + level; }
// The still surface plus the wave scaled by swell: swell 0.5 and a wave value of 0.8 raise it by
// 0.4. Wakes are not included; WakeHeightAt gives those.
float Water::SurfaceHeightAt(float x, float z, float t) const {
  return swell > 0.0f ? SurfaceHeight() + swell * WaveHeight(x, z, t, kWaveCount, Stretch(length)) : SurfaceHeight();
}
float Water::SurfaceRiseAt(float x, float z, float t) const {
  return swell > 0.0f ? swell * WaveRise(x, z, t, kWaveCount, Stretch(length)) : 0.0f;
}
Vector2 Water::SurfaceSlopeAt(float x, float z, float t) const {
  return swell > 0.0f ? WaveSlope(x, z, t, kWaveCount, Stretch(length)) * swell : Vector2{0.0f, 0.0f};
}
void Water::SurfaceSampleAt(float x, float z, float t, float& height, float& rise, Vector2& slope) const {
  // Written as a negated test so that a NaN swell also counts as flat water. All three outputs are
  // set on either path.
  if (!(swell > 0.0f)) {
    height = SurfaceHeight();
    rise = 0.0f;
    slope = {0.0f, 0.0f};
    return;
  }
  // One sample yields height, rise and slope together, which spares Buoyancy three separate wave
  // evaluations per float point.
  const WaveState w = WaveSample(x, z, t, Stretch(length));
  height = SurfaceHeight() + swell * w.height;
  rise = swell * w.rise;
  slope = w.slope * swell;
}
Water* Water::current() { return World::Get().currentWater(); }

void Water::LayWake(const void* owner, float x, float z, float time, float strength) {
  // The negated comparison also refuses a NaN strength. A null owner is refused because the owner
  // pointer is what identifies a trail.
  if (!owner || !(strength > 0.0f) || !std::isfinite(x) || !std::isfinite(z)) return;
  WakeTrail* trail = nullptr;
  for (int i = 0; i < wakeTrails_ && !trail; ++i)
    if (wakes_[i].owner == owner) trail = &wakes_[i];
  if (!trail) {
    if (wakeTrails_ == kWakeTrails) return;  // more hulls than trails: the rest leave none
    trail = &wakes_[wakeTrails_++];
    trail->owner = owner;
  }
  // Calls may come more often than points are laid; those too close in time to the last point are
  // dropped, so the ring is not used up by a burst.
  if (time - trail->lastLaid < kWakeSpacing) return;
  trail->lastLaid = time;
  trail->points[trail->next] = {x, z, time, std::min(strength, 1.0f)};
  // The index wraps, so a full ring overwrites its oldest point.
  trail->next = (trail->next + 1) % kWakePoints;
  // The box the ring's ridges can reach at their widest, so most samples skip the ring at once.
  const float reach = 2.0f * (2.0f + 4.0f * kWakeLife);
  trail->minX = trail->maxX = x;
  trail->minZ = trail->maxZ = z;
  for (const WakePoint& p : trail->points) {
    // Zero strength marks a slot not yet filled. Points past their life still count here, which
    // can make the box too wide but never too small.
    if (p.strength <= 0.0f) continue;
    trail->minX = std::min(trail->minX, p.x);
    trail->maxX = std::max(trail->maxX, p.x);
    trail->minZ = std::min(trail->minZ, p.z);
    trail->maxZ = std::max(trail->maxZ, p.z);
  }
  trail->minX -= reach;
  trail->maxX += reach;
  trail->minZ -= reach;
  trail->maxZ += reach;
}

// Sums the ridges of the other hulls at one spot. Leaving out `except` keeps a hull from riding on
// its own wake.
float Water::WakeHeightAt(const void* except, float x, float z, float time) const {
  float h = 0.0f;
  for (int i = 0; i < wakeTrails_; ++i) {
    const WakeTrail& trail = wakes_[i];
    if (trail.owner == except || x < trail.minX || x > trail.maxX || z < trail.minZ || z > trail.maxZ) continue;
    for (const WakePoint& p : trail.points) {
      const float age = time - p.born;
      if (p.strength <= 0.0f || age < 0.0f || age >= kWakeLife) continue;
      // A ridge that spreads out and sinks as it ages: a smooth bump two widths across.
      const float width = 2.0f + 4.0f * age;
      // Distance is measured in widths, squared: at age 1 the width is 6, so a point 6 units away
      // has d2 = 1, k = 0.75 and a shape factor of about 0.56. At d2 = 4, k reaches 0, so the
      // ridge meets the water without a step.
      const float dx = x - p.x, dz = z - p.z;
      const float d2 = (dx * dx + dz * dz) / (width * width);
      if (d2 >= 4.0f) continue;
      const float k = 1.0f - 0.25f * d2;
      h += kWakeHeight * p.strength * (1.0f - age / kWakeLife) * k * k;
    }
  }
  return h;
}
void Water::OnEnable() { World::Get().WaterEnabled(this); }
void Water::OnDisable() { World::Get().WaterDisabled(this); }

WL_REGISTER(SeaState) {
  WL_FIELD(state);
  WL_FIELD(height);
  WL_FIELD(length);
}

void SeaState::OnEnable() { Apply(); }
// A level made before the scene's surface was enabled finds it here.
void SeaState::Start() {
  if (!water_) Apply();
}
void SeaState::Apply() {
  Water* w = Water::current();
  // Applying twice would save this component's own swell as the original, and OnDisable could then
  // no longer restore the scene's values.
  if (!w || water_) return;
  water_ = w;
  savedSwell_ = w->swell;
  savedLength_ = w->length;
  // The fields are in metres and the surface works in world units; a value that is not finite
  // becomes 0 before conversion.
  const float h = std::isfinite(height) ? height / kMetresPerUnit : 0.0f;
  const float l = std::isfinite(length) ? length / kMetresPerUnit : 0.0f;
  w->swell = SwellForHeight(h);
  w->length = SwellLengthFor(l);
}
void SeaState::OnDisable() {
  // The surface may have been destroyed first, in which case there is nothing to restore.
  if (Water* w = water_.get()) {
    w->swell = savedSwell_;
    w->length = savedLength_;
  }
  // Clearing the reference lets the next OnEnable apply the state again.
  water_ = nullptr;
}

// ---- the static face --------------------------------------------------------------------------

Vector3 Physics::gravity() { return World::Get().gravity(); }
void Physics::SetGravity(const Vector3& g) { World::Get().SetGravity(g); }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { World::Get().IgnoreLayers(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return World::Get().LayersIgnored(a, b); }
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, bool hitTriggers) {
  return World::Get().Raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}
bool Physics::RaycastAsStepped(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                               int layerMask) {
  // Triggers are never hit here, and the final false is an argument that Raycast above leaves out.
  return World::Get().Raycast(origin, direction, hit, maxDistance, layerMask, false, false);
}
bool Physics::WaterHeightAt(float x, float z, float& y) {
  Water* w = Water::current();
  if (!w) return false;
  // Uses the same wave clock as Buoyancy, so the answer matches the swell that hulls float on,
  // without wakes. Without water, y is left untouched.
  y = w->SurfaceHeightAt(x, z, WaveClock(Time::time()));
  return true;
}
// The still level, swell left out; Buoyancy also relies on the false result to learn that there is
// no water.
bool Physics::WaterLevel(float& y) {
  Water* w = Water::current();
  if (!w) return false;
  y = w->SurfaceHeight();
  return true;
}

}  // namespace wl
