// Particle systems: continuous emission and bursts from a cone or a sphere, with lifetime,
// speed, size, colour over lifetime and gravity. Simulated every frame in game time; drawn as
// camera-facing quads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/Renderers.h"

namespace wl {

struct ParticleBurst {
  WL_STRUCT(ParticleBurst)
  float time = 0.0f;  // seconds into each cycle
  int count = 10;
};

enum class ParticleShape : int { Cone = 0, Sphere = 1 };

class ParticleSystem : public Renderer {
 public:
  WL_COMPONENT(ParticleSystem, Renderer)
  float duration = 1.0f;  // length of one emission cycle
  bool loop = true;
  bool playOnAwake = true;  // plays whenever the object becomes active
  float startLifetime = 1.0f;
  float startSpeed = 5.0f;
  float startSize = 0.5f;
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};  // colour reached at the end of a particle's life
  float endSize = 1.0f;        // size multiplier reached at the end of a particle's life
  float gravityModifier = 0.0f;
  int maxParticles = 1000;
  float rateOverTime = 10.0f;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25.0f;  // cone half angle around local +z, degrees
  float shapeRadius = 0.5f;
  bool worldSpace = false;  // particles stay where they were emitted instead of moving with the object

  struct Particle {
    Vector3 position;  // world or local space, as worldSpace says
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
  };

  // Starts a new emission cycle unless one is running; also on child systems.
  void Play(bool withChildren = true);
  // Stops emitting; particles alive live out their lifetime.
  void Stop(bool withChildren = true);
  // Removes every particle.
  void Clear(bool withChildren = true);
  // Emits count particles at once.
  void Emit(int count);

  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  Color ColorAt(const Particle& p) const;
  float SizeAt(const Particle& p) const;

  RendererKind kind() const override { return RendererKind::Particles; }
  void Prepare() override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 protected:
  Material* DefaultMaterial() const override;

 private:
  void Simulate(float dt);
  void EmitOne();
  float Rand01();
  std::vector<Particle> particles_;
  bool emitting_ = false;
  float time_ = 0;
  float emitAccumulator_ = 0;
  size_t nextBurst_ = 0;
  uint64_t rng_ = 0;
};

}  // namespace wl
