/*
 * Simulates particles on the CPU in one array: Emit appends entries and Simulate ages, moves and
 * removes them. Prepare sorts the bursts by time, an order the nextBurst_ cursor relies on, and
 * Awake seeds the random stream that Emit draws from. Play resets the cycle clock, Update advances
 * it by the frame's delta time, and Stop ends emission while particles already in the array keep
 * moving. ColorAt and SizeAt work out the look from age alone and change nothing.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace wl {

WL_REGISTER_STRUCT(ParticleBurst) {
  WL_FIELD(time);
  WL_FIELD(count);
}

WL_REGISTER(ParticleSystem) {
  WL_FIELD(duration);
  WL_FIELD(loop);
  WL_FIELD(playOnAwake);
  WL_FIELD(startLifetime);
  WL_FIELD(startSpeed);
  WL_FIELD(startSize);
  WL_FIELD(startColor);
  WL_FIELD(endColor);
  WL_FIELD(endSize);
  WL_FIELD(gravityModifier);
  WL_FIELD(maxParticles);
  WL_FIELD(rateOverTime);
  WL_FIELD(bursts);
  WL_FIELD(shape);
  WL_FIELD(shapeAngle);
  WL_FIELD(shapeRadius);
  WL_FIELD(worldSpace);
}

namespace {
constexpr int kParticleCap = 100000;
}  // namespace

Material* ParticleSystem::DefaultMaterial() const { return BuiltinDefault("Particles"); }

float ParticleSystem::Rand01() {
  // xorshift64*: each system has its own stream so effects never disturb the game's Random.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // The top 24 bits of the product over 2^24 fit a float exactly, so the result lies in 0..1 and
  // never reaches 1.
  uint64_t v = rng_ * 2685821657736338717ull;
  return static_cast<float>(v >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Prepare() {
  maxParticles = std::clamp(maxParticles, 0, kParticleCap);
  particles_.reserve(static_cast<size_t>(maxParticles));
  // The burst loops stop at the first burst still to come, so an unsorted list would hold early
  // bursts back behind later ones.
  std::stable_sort(bursts.begin(), bursts.end(),
                   [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

void ParticleSystem::Awake() {
  rng_ = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(GetInstanceID()) * 0xBF58476D1CE4E5B9ull);
  // The shift and xor steps map zero to zero, so a zero state would make Rand01 return 0 forever.
  if (rng_ == 0) rng_ = 1;
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  if (playOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
  if (withChildren) {
    gameObject()->ForEachComponentInChildren<ParticleSystem>([](ParticleSystem* p) { p->Play(false); });
    return;
  }
  if (emitting_) return;
  emitting_ = true;
  time_ = 0;
  emitAccumulator_ = 0;
  nextBurst_ = 0;
  // Bursts at the start of the cycle show in the frame the system is played.
  while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= 0.0f) Emit(bursts[nextBurst_++].count);
}

void ParticleSystem::Stop(bool withChildren) {
  if (withChildren) {
    gameObject()->ForEachComponentInChildren<ParticleSystem>([](ParticleSystem* p) { p->Stop(false); }, true);
    return;
  }
  emitting_ = false;
}

void ParticleSystem::Clear(bool withChildren) {
  if (withChildren) {
    gameObject()->ForEachComponentInChildren<ParticleSystem>([](ParticleSystem* p) { p->Clear(false); }, true);
    return;
  }
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  const Matrix4x4 world = transform()->localToWorldMatrix();
  // The cap is tested per particle: with 995 alive and a maximum of 1000, Emit(10) adds 5.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Vector3 dir, pos;
    if (shape == ParticleShape::Cone) {
      float cosMax = std::cos(Mathf::Clamp(shapeAngle, 0.0f, 90.0f) * Mathf::Deg2Rad);
      // An even draw of the cosine spreads directions evenly over the cone's cap; at 25 degrees c
      // runs from 1 down to about 0.906.
      float c = 1.0f - Rand01() * (1.0f - cosMax);
      float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
      float phi = 2.0f * Mathf::PI * Rand01();
      dir = {s * std::cos(phi), s * std::sin(phi), c};
      // The square root spreads points evenly over the disc: a draw of 0.25 gives half the radius,
      // which encloses a quarter of the area.
      float r = shapeRadius * std::sqrt(Rand01());
      float a = 2.0f * Mathf::PI * Rand01();
      pos = {r * std::cos(a), r * std::sin(a), 0};
    } else {
      float z = 2.0f * Rand01() - 1.0f;
      float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
      float phi = 2.0f * Mathf::PI * Rand01();
      dir = {s * std::cos(phi), s * std::sin(phi), z};
      pos = dir * (shapeRadius * Rand01());
    }
    Particle p;
    if (worldSpace) {
      p.position = world.MultiplyPoint3x4(pos);
      // Normalizing removes the object's scale, so the speed is startSpeed in world units.
      p.velocity = world.MultiplyVector(dir).normalized() * startSpeed;
    } else {
      p.position = pos;
      p.velocity = dir * startSpeed;
    }
    // The minimum keeps ColorAt and SizeAt from dividing by zero.
    p.lifetime = std::max(0.001f, startLifetime);
    p.size = startSize;
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  if (emitting_) {
    time_ += dt;
    // Fractions carry over between steps: rate 10 at 0.016 s adds 0.16, so the seventh step
    // reaches 1.12, emits one and keeps 0.12.
    emitAccumulator_ += std::max(0.0f, rateOverTime) * dt;
    if (emitAccumulator_ >= 1.0f) {
      int n = static_cast<int>(emitAccumulator_);
      emitAccumulator_ -= static_cast<float>(n);
      Emit(n);
    }
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) Emit(bursts[nextBurst_++].count);
    if (time_ >= duration) {
      if (loop && duration > 0) {
        time_ = std::fmod(time_, duration);
        nextBurst_ = 0;
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) Emit(bursts[nextBurst_++].count);
      } else {
        emitting_ = false;
      }
    }
  }
  if (particles_.empty()) return;
  Vector3 g = Vector3(0, -9.81f, 0) * gravityModifier;
  // Local particles turn with the object, so gravity is brought into its axes to keep pointing
  // down in the world.
  if (!worldSpace && gravityModifier != 0.0f) g = transform()->InverseTransformDirection(g);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, and i stays put because that particle has not been
      // stepped yet. Array order is not kept.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    ++i;
  }
}

Color ParticleSystem::ColorAt(const Particle& p) const {
  float t = p.age / p.lifetime;
  Color end = endColor;
  Color c = Color::Lerp(Color::white(), end, t);
  return {startColor.r * c.r, startColor.g * c.g, startColor.b * c.b, startColor.a * c.a};
}

float ParticleSystem::SizeAt(const Particle& p) const {
  return p.size * Mathf::LerpUnclamped(1.0f, endSize, p.age / p.lifetime);
}

}  // namespace wl
