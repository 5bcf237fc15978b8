#include "packages/vehicles/HullDynamics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/physics/Collision.h"

namespace wl {

WL_REGISTER_STRUCT(VehicleTuning) {
  WL_FIELD(topSpeed);
  WL_FIELD(acceleration);
  WL_FIELD(reverseSpeed);
  WL_FIELD(reverseAcceleration);
  WL_FIELD(brakeDeceleration);
  WL_FIELD(turnRate);
  WL_FIELD(grip);
  WL_FIELD(steerResponse);
  WL_FIELD(handbrakeTurnBoost);
  WL_FIELD(handbrakeGrip);
  WL_FIELD(handbrakeDrag);
  WL_FIELD(leanAngle);
  WL_FIELD(planingSpeed);
  WL_FIELD(planingLift);
  WL_FIELD(humpDrag);
}

namespace hull {
namespace {

// The share of its float points' wetness a hull runs at on a calm at speed (planing): the jet
// bites fully from there. On a swell it bites as long as any of the hull is wet.
constexpr float kRunningShare = 0.4f;
constexpr float kSwellBite = 10.0f;
constexpr float kWakeFromSpeed = 5.0f;  // units per second: slower leaves no wake
constexpr float kSternBack = 2.5f;      // units from the origin to where the wake starts
constexpr float kSteepFaceUp = 0.6f;    // contact normals with less upward part than this are a wall
constexpr float kShorePush = 6.0f;      // units per second out from the sand, at least
constexpr float kBeachThrust = 0.15f;   // of the throttle that still pushes while beached

// Heading and its right-hand side on the water plane.
void Heading(const Quaternion& q, Vector3& fh, Vector3& rh) {
  Vector3 f = q * Vector3::forward();
  f.y = 0;
  if (f.sqrMagnitude() < 1e-6f) {
    // Nose straight up or down: the heading is what lies ahead of the right-hand side.
    Vector3 r = q * Vector3::right();
    r.y = 0;
    f = Vector3::Cross(r.normalized(), Vector3::up());
  }
  fh = f.normalized();
  rh = Vector3::Cross(Vector3::up(), fh);
}

float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

}  // namespace

float ForwardSpeed(const Rigidbody& rb) {
  Vector3 fh, rh;
  Heading(rb.rotation(), fh, rh);
  return Vector3::Dot(rb.velocity(), fh);
}

void Step(Rigidbody& rb, Buoyancy* b, const VehicleTuning& t, const HullInput& in, float dt) {
  if (rb.isKinematic || !rb.isActiveAndEnabled()) return;
  const float throttle = Mathf::Clamp(in.throttle, -1.0f, 1.0f);
  const float brake = Mathf::Clamp01(in.brake);
  const float handbrake = Mathf::Clamp01(in.handbrake);
  const float steer = Mathf::Clamp(in.steer, -1.0f, 1.0f);

  const Quaternion q = rb.rotation();
  Vector3 fh, rh;
  Heading(q, fh, rh);
  const Vector3 v = rb.velocity();
  const Vector3 w = rb.angularVelocity();
  const float vf = Vector3::Dot(v, fh);
  const float vs = Vector3::Dot(v, rh);
  const float speed = std::fabs(vf);
  // How much of the hull bites: full once it floats at its normal depth.
  // On a swell the hull skims crests with part of its length: the jet bites as long as it is wet.
  Water* water = Water::current();
  const float bite = water && water->swell > 0.0f ? kSwellBite : 2.5f;  // 1 / kRunningShare
  const float wet = b ? Mathf::Clamp01(b->submerged * bite) : 0.0f;

  if (wet <= 0.0f) {
    // Airborne: no drive; level out gently so that a jump lands flat.
    if (b) b->rollTarget = 0.0f;
    const Vector3 f = q * Vector3::forward(), r = q * Vector3::right();
    const float pitch = std::asin(Mathf::Clamp(f.y, -1.0f, 1.0f));  // nose up is positive
    const float roll = std::asin(Mathf::Clamp(r.y, -1.0f, 1.0f));   // right side up is positive
    const float k = 2.5f;
    const float aboutRight = k * k * pitch - 2.0f * k * Vector3::Dot(w, r);  // positive dips the nose
    const float aboutForward = -k * k * roll - 2.0f * k * Vector3::Dot(w, f);
    rb.AddTorque(r * aboutRight + f * aboutForward, ForceMode::Acceleration);
    return;
  }

  // Under way the hull leaves its wake on the water, from the stern, stronger the faster it goes.
  if (water && speed > kWakeFromSpeed) {
    const Vector3 stern = rb.position() - fh * kSternBack;
    water->LayWake(&rb, stern.x, stern.z, Time::time(), Mathf::Clamp01(speed / std::max(t.topSpeed, 1.0f)));
  }

  // Thrust against a drag that balances full thrust exactly at the top speed.
  const float top = std::max(t.topSpeed, 1.0f);
  const float accel = std::max(t.acceleration, 0.01f);
  float a = 0.0f;
  if (throttle > 0.0f)
    a += throttle * accel;
  else if (throttle < 0.0f && -vf < t.reverseSpeed)
    a += throttle * t.reverseAcceleration;
  a -= accel / (top * top) * vf * speed;
  if (t.planingSpeed > 0.0f && speed < t.planingSpeed) a -= t.humpDrag * vf * (1.0f - speed / t.planingSpeed);
  rb.AddForce(fh * (a * wet), ForceMode::Acceleration);

  const float bleed = (t.brakeDeceleration * brake + t.handbrakeDrag * handbrake) * dt * wet;
  if (bleed > 0.0f && speed > 0.0f) rb.AddForce(fh * (-Sign(vf) * std::min(speed, bleed)), ForceMode::VelocityChange);

  // Side grip turns the velocity after the heading; the handbrake lets the tail slide.
  const float grip = t.grip * Mathf::LerpUnclamped(1.0f, t.handbrakeGrip, handbrake);
  rb.AddForce(rh * (-vs * Mathf::Clamp01(grip * dt * wet)), ForceMode::VelocityChange);

  // Steering: a yaw rate that needs way on (or the jet's push at low speed), reversed when
  // going backwards, a little lazier at the very top end.
  const float plane = t.planingSpeed > 0.0f ? Mathf::Clamp01(speed / t.planingSpeed) : 1.0f;
  const float way = Mathf::Clamp01(speed / (0.4f * std::max(t.planingSpeed, 10.0f)));
  const float authority = std::max(way, 0.35f * std::fabs(throttle));
  const float dir = vf < -0.5f ? -1.0f : 1.0f;
  const float topEnd = 1.0f - 0.3f * Mathf::Clamp01(speed / top);
  const float yawTarget = steer * t.turnRate * Mathf::Deg2Rad * authority * dir * topEnd *
                          (1.0f + t.handbrakeTurnBoost * handbrake);
  const float dyaw = (yawTarget - w.y) * Mathf::Clamp01(t.steerResponse * dt) * wet;
  rb.AddTorque(Vector3::up() * dyaw, ForceMode::VelocityChange);
  if (b) b->rollTarget = -steer * t.leanAngle * plane * (vf > 0.0f ? 1.0f : 0.0f);

  rb.AddForce(Vector3::up() * (Physics::gravity().magnitude() * t.planingLift * plane * wet), ForceMode::Acceleration);
}

Rigidbody* EnsureBody(GameObject* go) {
  if (auto* rb = go->GetComponent<Rigidbody>()) return rb;
  auto* rb = go->AddComponent<Rigidbody>();
  rb->mass = 200.0f;
  rb->angularDrag = 0.5f;
  rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
  return rb;
}

Buoyancy* EnsureBuoyancy(GameObject* go) {
  auto* b = go->GetComponent<Buoyancy>();
  if (!b) {
    b = go->AddComponent<Buoyancy>();
    b->buoyancy = 2.5f;
    b->heaveDamping = 10.0f;
    b->waterDrag = 0.0f;  // the controller does the water's drag
    b->waterAngularDrag = 1.5f;
    b->selfRighting = 6.0f;
    b->draft = 0.0f;  // taken from the hull below
  }
  if (b->floatPoints.empty()) {
    // Four points near the bottom corners of the hull's box.
    Vector3 size{2.4f, 1.2f, 6.0f}, center;
    std::vector<BoxCollider*> boxes;
    go->GetComponents(boxes);
    for (BoxCollider* box : boxes)
      if (!box->isTrigger) {
        size = Vector3::Scale(box->size, go->transform()->lossyScale());
        center = Vector3::Scale(box->center, go->transform()->lossyScale());
        break;
      }
    const float y = center.y - 0.5f * std::fabs(size.y);
    const float x = 0.35f * std::fabs(size.x), z = 0.38f * std::fabs(size.z);
    b->floatPoints = {{center.x - x, y, center.z + z},
                      {center.x + x, y, center.z + z},
                      {center.x - x, y, center.z - z},
                      {center.x + x, y, center.z - z}};
    if (b->draft <= 0.0f) b->draft = 0.6f * std::fabs(size.y);
  }
  if (b->draft <= 0.0f) b->draft = 0.7f;
  if (b->swellDragShare <= 0.0f) b->swellDragShare = kRunningShare;
  return b;
}

float RestHeight(const Buoyancy& b) {
  float meanY = 0.0f;
  for (const Vector3& p : b.floatPoints) meanY += p.y;
  if (!b.floatPoints.empty()) meanY /= static_cast<float>(b.floatPoints.size());
  return -meanY - b.draft / std::max(b.buoyancy, 1.0f);
}

void PlaceOnWater(Rigidbody& rb, const Buoyancy* b, const Vector3& p, float yaw) {
  float level = 0.0f;
  const float y = Physics::WaterHeightAt(p.x, p.z, level) ? level + (b ? RestHeight(*b) : 0.0f) : p.y;
  rb.transform()->SetPositionAndRotation({p.x, y, p.z}, Quaternion::Euler(0.0f, yaw, 0.0f));
  rb.SetVelocity(Vector3::zero());
  rb.SetAngularVelocity(Vector3::zero());
}

float KnockStrength(const Collision& collision, float topSpeed, Vector3* normal) {
  Vector3 n;
  for (int i = 0; i < collision.contactCount(); ++i) n = n + collision.GetContact(i).normal;
  if (n.sqrMagnitude() < 1e-6f || n.normalized().y > kSteepFaceUp) return 0.0f;
  n.y = 0.0f;
  if (n.sqrMagnitude() < 1e-6f) return 0.0f;
  n = n.normalized();
  if (normal) *normal = n;
  // How fast it came at the face, before the solver stopped it there (relative to a rival).
  const float into = -Vector3::Dot(collision.relativeVelocity, n);
  return into > 0.0f ? Mathf::Clamp01(into / std::max(topSpeed, 1.0f)) : 0.0f;
}

float Knock(Rigidbody& rb, const Collision& collision, float topSpeed, const ContactRules& rules, ContactState& state) {
  Vector3 n;
  const float knock = KnockStrength(collision, topSpeed, &n);
  if (knock <= 0.0f) return 0.0f;
  const float into = -Vector3::Dot(collision.relativeVelocity, n);
  state.pushAway = n;
  state.lastImpact = knock;
  ++state.impacts;
  const bool sand = rules.shoreTags && std::find(rules.shoreTags->begin(), rules.shoreTags->end(), collision.tag()) !=
                                           rules.shoreTags->end();
  if (sand) state.beachLeft = rules.beachSeconds;
  // No pitch or roll from the knock (a sloping face would lift the nose).
  const Vector3 w = rb.angularVelocity();
  rb.SetAngularVelocity(Vector3(0.0f, w.y, 0.0f));
  // Thrown back along the face: what went into it comes back smaller, what went along it mostly
  // stays, so a glancing blow keeps its speed and a head-on one rebounds.
  const Vector3 v = rb.velocity();
  const float back = into * (sand ? rules.shoreBounce : rules.bounce);
  Vector3 out;
  if (const Rigidbody* o = collision.rigidbody; o && !o->isKinematic) {
    // Another hull: the solver shared the momentum; the two part at half the rebound each.
    const Vector3 vo = o->velocity();
    const float parting = Vector3::Dot(v - vo, n);
    out = parting < 0.5f * back ? v + n * (0.5f * back - parting) : v;
  } else {
    Vector3 along = collision.relativeVelocity - n * Vector3::Dot(collision.relativeVelocity, n);
    along.y = 0.0f;
    out = along * rules.scrape + n * back;
  }
  out.y = std::min(v.y, 0.0f);
  rb.SetVelocity(out);
  return knock;
}

float BeachStep(Rigidbody& rb, const ContactRules& rules, ContactState& state, float dt) {
  if (state.beachLeft <= 0.0f) return 1.0f;
  state.beachLeft -= dt;
  Vector3 v = rb.velocity();
  const float keep = std::exp(-std::max(rules.beachDrag, 0.0f) * dt);
  rb.SetVelocity(Vector3(v.x * keep, v.y, v.z * keep));
  // Eased back towards the water: never slower out from the sand than the push.
  v = rb.velocity();
  const float out = Vector3::Dot(v, state.pushAway);
  if (out < kShorePush) rb.SetVelocity(v + state.pushAway * (kShorePush - out));
  return kBeachThrust;
}

}  // namespace hull
}  // namespace wl
