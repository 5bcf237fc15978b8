#include "platform/physics/Buoyancy.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Waves.h"

namespace wl {

WL_REGISTER(Buoyancy) {
  WL_FIELD(floatPoints);
  WL_FIELD(draft);
  WL_FIELD(buoyancy);
  WL_FIELD(heaveDamping);
  WL_FIELD(waterDrag);
  WL_FIELD(waterAngularDrag);
  WL_FIELD(selfRighting);
  WL_FIELD(splashSpeed);
  WL_FIELD(swellDragShare);
  WL_FIELD(onSplash);
  WL_RUNTIME(submerged);
  WL_RUNTIME(inWater);
  WL_RUNTIME(splashCount);
}

void Buoyancy::OnEnable() { body_ = GetComponent<Rigidbody>(); }

void Buoyancy::FixedUpdate() {
  Rigidbody* rb = body_.get();
  if (!rb) body_ = rb = GetComponent<Rigidbody>();
  float level = 0.0f;
  if (!rb || rb->isKinematic || !rb->isActiveAndEnabled() || !Physics::WaterLevel(level)) {
    submerged = 0.0f;
    inWater = false;
    samples_ = 0;
    return;
  }
  const Water* water = Water::current();
  const bool swell = water && water->swell > 0.0f;
  const float now = Time::time();
  const float clock = WaveClock(now);
  const Vector3 pos = rb->position();
  const Quaternion rot = rb->rotation();
  const Vector3 fwd = rot * Vector3::forward();
  // With self-righting the points follow heading and pitch only; roll is steered below.
  Quaternion frame = rot;
  if (selfRighting > 0.0f && std::fabs(fwd.y) < 0.99f) frame = Quaternion::LookRotation(fwd, Vector3::up());

  const float g = Physics::gravity().magnitude();
  const float m = std::isfinite(rb->mass) && rb->mass > 0.0f ? rb->mass : 1.0f;
  const size_t n = floatPoints.empty() ? 1 : floatPoints.size();
  const float lift = m * g * std::max(buoyancy, 0.0f) / static_cast<float>(n);
  const float depthScale = draft > 1e-4f ? 1.0f / draft : 1e4f;
  // The body's state is read once: every point sees the same velocities and centre.
  const Vector3 v = rb->velocity();
  const Vector3 w = rb->angularVelocity();
  float wet = 0.0f;
  sampledClock_ = clock;
  samples_ = static_cast<int>(std::min(n, static_cast<size_t>(kMaxSamples)));
  for (size_t i = 0; i < n; ++i) {
    const Vector3 p = pos + frame * (floatPoints.empty() ? Vector3::zero() : floatPoints[i]);
    // Each point floats on the surface where it is: a swell lifts the bow before the stern.
    const Vector3 vp = v + Vector3::Cross(w, p - pos);
    float surface = level, rise = 0.0f;
    if (swell) {
      // The surface under a moving point rises with the wave and as the point runs up its slope.
      Vector2 g;
      water->SurfaceSampleAt(p.x, p.z, clock, surface, rise, g);
      rise += vp.x * g.x + vp.z * g.y;
    }
    // Other hulls' wakes rock it as it crosses them.
    if (water) surface += water->WakeHeightAt(rb, p.x, p.z, now);
    if (i < static_cast<size_t>(kMaxSamples)) sampled_[i] = {p, surface};
    const float f = Mathf::Clamp01((surface - p.y) * depthScale);
    if (f <= 0.0f) continue;
    wet += f;
    // Bobbing is damped against the surface, not against still air: a hull rides a rising swell.
    const float vy = vp.y - rise;
    const float up = lift * f - m / static_cast<float>(n) * heaveDamping * f * vy;
    const Vector3 force = Vector3::up() * up;
    rb->AddForce(force);
    rb->AddTorque(Vector3::Cross(p - pos, force));
  }
  submerged = wet / static_cast<float>(n);

  if (submerged > 0.0f) {
    if (swell) {
      // On a swell a hull that digs into a wave's face sinks deeper than it runs on a calm: the
      // water holds it back and turns it no more than there, or every wave would brake it.
      const float cap = swellDragShare > 0.0f ? swellDragShare : 1.0f / std::max(buoyancy, 1.0f);
      const float share = std::min(submerged, cap);
      rb->AddForce(-Vector3(v.x * share, v.y * submerged, v.z * share) * waterDrag, ForceMode::Acceleration);
      rb->AddTorque(-w * (waterAngularDrag * share), ForceMode::Acceleration);
    } else {
      rb->AddForce(-v * (waterDrag * submerged), ForceMode::Acceleration);
      rb->AddTorque(-w * (waterAngularDrag * submerged), ForceMode::Acceleration);
    }
    if (selfRighting > 0.0f) {
      // A damped spring on the roll angle, critically damped at rate selfRighting.
      const Vector3 right = rot * Vector3::right();
      const float roll = std::asin(Mathf::Clamp(right.y, -1.0f, 1.0f));
      const float target = rollTarget * Mathf::Deg2Rad;
      const float rate = Vector3::Dot(w, fwd);
      const float k = selfRighting;
      const float accel = (k * k * (target - roll) - 2.0f * k * rate) * std::min(1.0f, submerged * 3.0f);
      rb->AddTorque(fwd * accel, ForceMode::Acceleration);
    }
  }
  const bool wetNow = submerged > 0.0f;
  if (wetNow && !inWater && -v.y >= splashSpeed) {
    ++splashCount;
    onSplash.Invoke();
  }
  inWater = wetNow;
}

}  // namespace wl
