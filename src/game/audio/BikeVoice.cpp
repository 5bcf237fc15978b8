#include "game/audio/BikeVoice.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/vehicles/VehicleNitro1.h"
#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/physics/Buoyancy.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace wl {

float BikeVoice::effectsVolume = 1.0f;

WL_REGISTER(BikeVoice) { WL_FIELD(player); }

namespace {

bool gRaceOver = false;

std::vector<BikeVoice*>& Bikes() {
  static std::vector<BikeVoice*> v;
  return v;
}

const AudioClip* ClipNamed(const char* name) {
  std::string err;
  auto* c = static_cast<AudioClip*>(AssetRegistry::Load("AudioClip", name, err));
  if (!c) Debug::LogError("BikeVoice: no sound " + std::string(name) + " (" + err + ")");
  return c;
}

// Moves `v` towards `target` at `rate` per second.
float Towards(float v, float target, float rate, float dt) {
  const float step = rate * dt;
  return v < target ? std::min(target, v + step) : std::max(target, v - step);
}

// Where the sound is heard from: the camera that draws the race, else (headless, no camera) a
// chase camera's place a few units behind the player's bike.
void Listener(Vector3& position, Vector3& right) {
  if (Camera* cam = Camera::main()) {
    position = cam->transform()->position();
    right = cam->transform()->right();
    return;
  }
  for (const BikeVoice* b : Bikes())
    if (b->player) {
      const Transform* t = b->transform();
      position = t->position() - t->forward() * 5.0f;
      right = t->right();
      return;
    }
  position = Vector3{};
  right = Vector3::right();
}

// The listener rides with the player's bike (the chase camera follows it).
Vector3 ListenerVelocity() {
  for (const BikeVoice* b : Bikes())
    if (b->player) return b->bodyVelocity();
  return Vector3{};
}

constexpr float kSoundSpeed = 150.0f;  // slower than air, for a pass that is heard
// The bikes' share of the mix, set by measuring races: with the music they sit near -16 LUFS.
constexpr float kMixLevel = 0.22f;

}  // namespace

void BikeVoice::SetRaceOver(bool over) { gRaceOver = over; }

void BikeVoice::Awake() {
  physics_ = gameObject()->GetComponent<VehiclePhysicsController>();
  control_ = gameObject()->GetComponent<VehicleControl>();
  body_ = gameObject()->GetComponent<Rigidbody>();
  buoyancy_ = gameObject()->GetComponent<Buoyancy>();
  engineLow_ = ClipNamed("engine");
  engineHigh_ = ClipNamed("engineHigh");
  nitro_ = ClipNamed("nitro");
  hiss_ = ClipNamed("hiss");
  spray_ = ClipNamed("spray");
  splash_ = ClipNamed("splash");
  slap_ = ClipNamed("wakeSlap");
  knock_ = ClipNamed("collision");
  thud_ = ClipNamed("collision2");
  if (Bikes().capacity() < wakeSide_.size()) Bikes().reserve(wakeSide_.size());
}

void BikeVoice::OnEnable() {
  if (std::find(Bikes().begin(), Bikes().end(), this) == Bikes().end()) Bikes().push_back(this);
}

void BikeVoice::OnDisable() {
  StopVoices();
  std::erase(Bikes(), this);
}

void BikeVoice::OnDestroy() {
  StopVoices();
  std::erase(Bikes(), this);
}

void BikeVoice::StopVoices() {
  AudioMixer& mx = AudioMixer::Get();
  for (AudioMixer::VoiceId* v : {&low_, &high_, &nitroVoice_, &hissVoice_, &sprayVoice_, &scrapeVoice_}) {
    mx.Stop(*v);
    *v = -1;
  }
  started_ = false;
}

BikeVoice::Reading BikeVoice::Read() const {
  Reading r;
  const Transform* t = transform();
  r.position = t->position();
  r.forward = t->forward();
  r.right = t->right();
  if (body_) r.velocity = body_->velocity();
  r.speed = r.velocity.magnitude();
  if (physics_) {
    r.throttle = std::clamp(std::fabs(physics_->throttleInput), 0.0f, 1.0f);
    r.steer = std::clamp(physics_->steerInput, -1.0f, 1.0f);
    if (physics_->driveLocked) r.throttle *= 0.3f;  // held on the grid: blips, no drive
    r.onBeach = physics_->onBeach();
  } else if (control_) {
    r.throttle = std::clamp(std::fabs(control_->accel), 0.0f, 1.0f);
    r.steer = std::clamp(control_->steer, -1.0f, 1.0f);
  }
  if (buoyancy_) r.inWater = buoyancy_->inWater;
  return r;
}

void BikeVoice::Place(const Vector3& position, const Vector3& velocity, float& gain, float& pan, float& doppler) const {
  Vector3 ear, right;
  Listener(ear, right);
  const Vector3 d = position - ear;
  const float dist = d.magnitude();
  const Vector3 dir = dist > 1e-3f ? d * (1.0f / dist) : Vector3{};
  // Close by is heard from both sides; further off, from its direction.
  pan = std::clamp(Vector3::Dot(dir, right) * std::min(1.0f, dist / 4.0f), -1.0f, 1.0f);
  gain = player ? 1.0f : 1.0f / (1.0f + std::max(0.0f, dist - 6.0f) / 14.0f);
  // Moving apart lowers the note, closing in raises it: what is heard as a rival passes.
  const float away = player ? 0.0f : Vector3::Dot(velocity - ListenerVelocity(), dir);
  doppler = std::clamp(kSoundSpeed / (kSoundSpeed + away), 0.92f, 1.08f);
}

Vector3 BikeVoice::bodyVelocity() const { return body_ ? body_->velocity() : Vector3{}; }

void BikeVoice::OneShot(const AudioClip* clip, float gain, float pitch) {
  if (!clip || gain <= 0.001f) return;
  float place = 1, pan = 0, doppler = 1;
  Place(transform()->position(), body_ ? body_->velocity() : Vector3{}, place, pan, doppler);
  const float master = Mathf::Clamp01(AudioListener::volume) * Mathf::Clamp01(effectsVolume) * duck_ * kMixLevel;
  AudioMixer::Get().Start(clip, false, gain * place * master, pitch * doppler, 0.0, pan);
}

void BikeVoice::CheckWakes(const Reading& r) {
  // Crossing the track another bike left behind it (from just behind to twenty units back)
  // from one side to the other is a slap under the hull.
  const auto& bikes = Bikes();
  for (size_t i = 0; i < bikes.size() && i < wakeSide_.size(); ++i) {
    const BikeVoice* other = bikes[i];
    if (other == this) continue;
    const Transform* ot = other->transform();
    const Vector3 rel = r.position - ot->position();
    const float behind = -Vector3::Dot(rel, ot->forward());
    const float side = Vector3::Dot(rel, ot->right());
    const signed char now = (behind > 2.0f && behind < 20.0f && std::fabs(side) < 6.0f) ? (side < 0 ? -1 : 1) : 0;
    if (now != 0 && wakeSide_[i] != 0 && now != wakeSide_[i] && r.inWater) {
      const float strength = std::clamp(r.speed / kTopSpeed, 0.2f, 1.0f) * (1.0f - behind / 25.0f);
      OneShot(slap_, 0.55f * strength, 0.9f + 0.2f * strength);
    }
    wakeSide_[i] = now;
  }
}

// A headless run that does not record its mix hears nothing: the bikes cost its frames nothing.
namespace {
bool Unheard() { return Application::headless() && !AudioMixer::Get().capturing(); }
}  // namespace

void BikeVoice::LateUpdate() {
  if (Unheard()) return;
  const float dt = static_cast<float>(Time::unscaledDeltaTime());
  const Reading r = Read();
  const float n = std::clamp(r.speed / kTopSpeed, 0.0f, 1.0f);

  // Under the pause menu or an ad nothing of the race plays; under the result panel it is quieter.
  const bool silent = AudioListener::pause || Time::timeScale() <= 0.0f;
  duck_ = Towards(duck_, silent ? 0.0f : (gRaceOver ? kResultDuck : 1.0f), 4.0f, dt);

  // Out of the water the jet spins free: the note climbs; it drops back as the hull bites.
  if (!r.inWater) {
    airSeconds_ += dt;
    fallSpeed_ = std::max(0.0f, -r.velocity.y);
  }
  airRev_ = Towards(airRev_, !r.inWater && airSeconds_ > 0.08f ? 1.0f : 0.0f, r.inWater ? 6.0f : 3.0f, dt);
  if (r.inWater && airSeconds_ > 0) {
    if (airSeconds_ > 0.12f) {
      // A landing: as loud as it is hard.
      const float hard = std::clamp(fallSpeed_ / 8.0f, 0.2f, 1.0f);
      OneShot(splash_, 0.8f * hard, 1.15f - 0.3f * hard);
      bite_ = hard;
      ++splashes_;
    }
    airSeconds_ = 0;
    fallSpeed_ = 0;
  }
  bite_ = Towards(bite_, 0.0f, 3.0f, dt);
  sinceHit_ += dt;

  float place = 1;
  Place(r.position, r.velocity, place, pan_, doppler_);
  pitch_ = (0.7f + 1.0f * n + 0.25f * r.throttle) * (1.0f + 0.22f * airRev_) * (1.0f - 0.12f * bite_);
  level_ = 0.28f + 0.37f * n + 0.2f * r.throttle + 0.1f * airRev_;
  const float bright = std::clamp(0.15f + 0.5f * n + 0.35f * r.throttle, 0.0f, 1.0f);
  const bool nitroOn = player && VehicleNitro1::NitroClicked && !silent;
  nitroLevel_ = Towards(nitroLevel_, nitroOn ? 1.0f : 0.0f, 5.0f, dt);
  const float wet = r.inWater ? 1.0f : 0.0f;
  const float hiss = wet * 0.3f * std::pow(n, 1.3f);
  const float spray = wet * 0.35f * n * std::clamp((std::fabs(r.steer) - 0.35f) / 0.65f, 0.0f, 1.0f);
  // Sand under the hull: a low, rough scrape that follows the speed it still has.
  scrape_ = Towards(scrape_, r.onBeach ? 0.45f * std::clamp(r.speed / 12.0f, 0.15f, 1.0f) : 0.0f, 8.0f, dt);

  const float master = Mathf::Clamp01(AudioListener::volume) * Mathf::Clamp01(effectsVolume) * duck_ * place *
                       kMixLevel;
  const float bikeLevel = player ? 1.0f : 0.7f;  // the player's own bike leads the mix
  AudioMixer& mx = AudioMixer::Get();
  if (!started_) {
    started_ = true;
    low_ = mx.Start(engineLow_, true, 0, pitch_, 0.0, pan_);
    high_ = mx.Start(engineHigh_, true, 0, pitch_, 0.0, pan_);
    nitroVoice_ = mx.Start(nitro_, true, 0, 1, 0.0, pan_);
    hissVoice_ = mx.Start(hiss_, true, 0, 1, 0.0, pan_);
    sprayVoice_ = mx.Start(spray_, true, 0, 1, 0.0, pan_);
    scrapeVoice_ = mx.Start(spray_, true, 0, 0.45f, 0.0, pan_);
  }
  const float engine = master * bikeLevel * level_;
  mx.SetParams(low_, engine * (0.75f - 0.45f * bright), pitch_ * doppler_, pan_);
  mx.SetParams(high_, engine * 0.55f * bright, pitch_ * doppler_, pan_);
  mx.SetParams(nitroVoice_, master * 0.35f * nitroLevel_, (0.9f + 0.3f * n) * doppler_, pan_);
  mx.SetParams(hissVoice_, master * bikeLevel * hiss, (0.8f + 0.4f * n) * doppler_, pan_);
  mx.SetParams(sprayVoice_, master * bikeLevel * spray, doppler_, pan_);
  mx.SetParams(scrapeVoice_, master * bikeLevel * scrape_, 0.4f + 0.15f * std::min(1.0f, r.speed / 12.0f), pan_);
  CheckWakes(r);
}

void BikeVoice::OnCollisionEnter(const Collision& collision) {
  if (Unheard()) return;
  // The water is not a collider: whatever is hit is a rock, a buoy, a shore or another bike.
  const float hard = std::clamp(collision.relativeVelocity.magnitude() / 12.0f, 0.0f, 1.0f);
  if (hard < 0.08f || sinceHit_ < 0.12f) return;
  sinceHit_ = 0;
  ++hits_;
  // Something that moves (a rival, a buoy, a barrel) rings; a fixed rock or shore thuds.
  OneShot(collision.rigidbody ? thud_ : knock_, 0.9f * hard, 0.9f + 0.2f * (1.0f - hard));
}

}  // namespace wl
