#include "game/vehicles/SkiWake.h"

#include <algorithm>
#include <cmath>

#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Water.h"
#include "platform/physics/Waves.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(SkiWake) {
  WL_FIELD(wake);
  WL_FIELD(leftArm);
  WL_FIELD(rightArm);
  WL_FIELD(spray);
  WL_FIELD(splash);
  WL_FIELD(sternZ);
  WL_FIELD(spacing);
  WL_FIELD(lifetime);
  WL_FIELD(foamAlpha);
  WL_FIELD(armAlpha);
  WL_FIELD(armSpread);
  WL_FIELD(sprayFromSpeed);
  WL_FIELD(fullSpraySpeed);
  WL_FIELD(sprayRate);
  WL_FIELD(airborneHeight);
  WL_FIELD(minAirTime);
  WL_FIELD(splashCount);
  WL_RUNTIME(airTime);
  WL_RUNTIME(splashes);
  WL_RUNTIME(knockSprays);
}

void SkiWake::Awake() {
  body_ = GetComponent<Rigidbody>();
  drive_ = GetComponentInParent<VehiclePhysicsController>();
  for (LineRenderer* w : {wake.get(), leftArm.get(), rightArm.get()})
    if (w) {
      w->useWorldSpace = true;
      w->positions.reserve(kMaxPoints);
      w->positions.clear();
    }
}

void SkiWake::Draw(LineRenderer* line, float side, float alpha) {
  if (!line) return;
  const int n = count_ >= 2 ? count_ : 0;
  line->positions.resize(static_cast<size_t>(n));
  const float now = Time::time();
  const Water* water = Water::current();
  const bool swell = water && water->swell > 0.0f;
  for (int i = 0; i < n; ++i) {
    Vector3 p = points_[i] + sides_[i] * (side * (0.35f + armSpread * (now - born_[i])));
    // The foam lies on the moving surface: it rises and falls with the swell under the trail.
    if (swell) p.y = heights_[i];
    line->positions[static_cast<size_t>(i)] = p;
  }
  line->startColor.a = alpha;
  line->endColor.a = 0.0f;
}

void SkiWake::LateUpdate() {
  const float dt = Time::deltaTime();
  if (dt <= 0) return;  // paused
  const Water* water = Water::current();
  const Vector3 pos = transform()->position();
  const float clock = WaveClock(Time::time());
  const float surface = water ? water->SurfaceHeightAt(pos.x, pos.z, clock) : 0.0f;
  Vector3 v = body_ ? body_->velocity() : (hasLast_ ? (pos - lastPosition_) * (1.0f / dt) : Vector3::zero());
  // A reset or respawn puts the ski somewhere else at once: the old trail is dropped rather than
  // drawn across the water to the new place.
  if (hasLast_ && (pos - lastPosition_).magnitude() > 12.0f + Vector3(v.x, 0, v.z).magnitude() * dt * 2.0f) count_ = 0;
  lastPosition_ = pos;
  hasLast_ = true;
  const float speed = Vector3(v.x, 0, v.z).magnitude();
  const bool airborne = pos.y - surface > airborneHeight;
  const float now = Time::time();

  // The trail: the head follows the stern on the surface; a point is left behind every
  // `spacing` metres and lives `lifetime` seconds. In the air nothing is laid.
  Vector3 stern = transform()->TransformPoint(Vector3(0, 0, sternZ));
  // (On a swell the drawn trail takes its heights from the surface as it is when drawn.)
  const bool swell = water && water->swell > 0.0f;
  stern.y = (water && !swell ? water->SurfaceHeightAt(stern.x, stern.z, clock) : 0.0f) + 0.04f;
  Vector3 side = transform()->right();
  side = Vector3(side.x, 0, side.z).normalized();
  if (!airborne && speed > 1.0f) {
    if (count_ == 0) {
      points_[0] = stern;
      sides_[0] = side;
      born_[0] = now;
      count_ = 1;
    }
    if (count_ == 1 || (stern - points_[1]).magnitude() >= std::max(spacing, 0.1f)) {
      const int keep = std::min(count_, kMaxPoints - 1);
      for (int i = keep; i >= 1; --i) {
        points_[i] = points_[i - 1];
        sides_[i] = sides_[i - 1];
        born_[i] = born_[i - 1];
      }
      count_ = keep + 1;
    }
    points_[0] = stern;
    sides_[0] = side;
    born_[0] = now;
  }
  while (count_ > 0 && now - born_[count_ - 1] > lifetime) --count_;
  const float strength = Mathf::Clamp01(speed / 12.0f);
  // The surface under each point of the trail, once a frame for all three lines, and only when
  // the frame is seen (a headless run draws nothing; physics never reads the trail).
  if (swell && RenderSystem::Get().posesSeen())
    for (int i = 0; i < count_; ++i) heights_[i] = water->SurfaceHeightAt(points_[i].x, points_[i].z, clock) + 0.04f;
  Draw(wake.get(), 0.0f, foamAlpha * strength);
  Draw(leftArm.get(), -1.0f, armAlpha * strength);
  Draw(rightArm.get(), 1.0f, armAlpha * strength);

  // The plume: nothing when slow or flying, full at speed.
  if (ParticleSystem* s = spray.get()) {
    const float k =
        airborne ? 0.0f : Mathf::Clamp01((speed - sprayFromSpeed) / std::max(0.1f, fullSpraySpeed - sprayFromSpeed));
    s->rateOverTime = sprayRate * k;
    if (k > 0 && !s->isEmitting()) s->Play(false);
  }

  // The landing splash.
  if (airborne) {
    airTime += dt;
  } else {
    if (airTime >= minAirTime) {
      if (ParticleSystem* p = splash.get()) {
        p->transform()->SetPosition(Vector3(pos.x, surface + 0.1f, pos.z));
        p->Emit(splashCount);
      }
      ++splashes;
    }
    airTime = 0;
  }

  // A knock throws spray up from the bow, more the harder it was.
  if (const VehiclePhysicsController* d = drive_.get()) {
    if (d->impacts != impactsSeen_ && !airborne) {
      if (ParticleSystem* p = splash.get()) {
        const Vector3 bow = transform()->TransformPoint(Vector3(0, 0, -sternZ));
        p->transform()->SetPosition(Vector3(bow.x, surface + 0.1f, bow.z));
        p->Emit(static_cast<int>(std::lround(splashCount * (0.3f + 0.7f * d->lastImpact))));
      }
      ++knockSprays;
    }
    impactsSeen_ = d->impacts;
  }
}

}  // namespace wl
