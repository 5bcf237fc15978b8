// The sound of a bike on the water, for the player's and every rival's: an engine whose pitch and
// timbre follow throttle and speed (revving up when the jet leaves the water, dropping as it
// bites again), a nitro layer, the hull's hiss, spray in hard turns, a splash on landing as hard
// as the landing, the slap of crossing another bike's wake, and knocks as loud as the impact.
// Rivals sit in stereo by direction from the camera, fade with distance and shift pitch a little
// as they pass. The race system adds one to every vehicle of a scene when it loads.
//
// The voices go straight to the mixer (not through audio sources), so the trace of sounds played
// keeps to the game's named clips.
#pragma once

#include <array>

#include "platform/audio/AudioMixer.h"
#include "platform/core/GameObject.h"

namespace wl {

class AudioClip;
class Buoyancy;
class Rigidbody;
class VehicleControl;
class VehiclePhysicsController;

class BikeVoice : public Behaviour {
 public:
  WL_COMPONENT(BikeVoice, Behaviour)
  bool player = false;  // the player's bike (set by the race system)

  // Level of every race sound together, 0..1 (the effects volume; the master volume applies too).
  static float effectsVolume;
  // How far the race sounds are turned down under the result panel.
  static constexpr float kResultDuck = 0.3f;
  // The speed (world units a second) at which the engine reaches its top note.
  static constexpr float kTopSpeed = 55.0f;

  // What the race screen shows: ducks every bike's sound under the result panel.
  static void SetRaceOver(bool over);

  // Readings, for tests: the engine's pitch and level last frame, and the place in stereo.
  float enginePitch() const { return pitch_; }
  float engineLevel() const { return level_; }
  float pan() const { return pan_; }
  int splashes() const { return splashes_; }
  int hits() const { return hits_; }
  // The level of the sand scraping under the hull (0 off the beach).
  float scrapeLevel() const { return scrape_; }
  Vector3 bodyVelocity() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  struct Reading {
    float speed = 0, throttle = 0, steer = 0;
    bool inWater = true, onBeach = false;
    Vector3 position, velocity, forward, right;
  };
  Reading Read() const;
  void Place(const Vector3& position, const Vector3& velocity, float& gain, float& pan, float& doppler) const;
  void StopVoices();
  void OneShot(const AudioClip* clip, float gain, float pitch);
  void CheckWakes(const Reading& r);

  Ref<VehiclePhysicsController> physics_;
  Ref<VehicleControl> control_;
  Ref<Rigidbody> body_;
  Ref<Buoyancy> buoyancy_;
  const AudioClip *engineLow_ = nullptr, *engineHigh_ = nullptr, *nitro_ = nullptr, *hiss_ = nullptr, *spray_ = nullptr,
                  *splash_ = nullptr, *slap_ = nullptr, *knock_ = nullptr, *thud_ = nullptr;
  AudioMixer::VoiceId low_ = -1, high_ = -1, nitroVoice_ = -1, hissVoice_ = -1, sprayVoice_ = -1, scrapeVoice_ = -1;

  float pitch_ = 1, level_ = 0, pan_ = 0, gain_ = 0, doppler_ = 1;
  float airRev_ = 0, bite_ = 0, airSeconds_ = 0, fallSpeed_ = 0, nitroLevel_ = 0, sinceHit_ = 1e9f;
  float duck_ = 1, scrape_ = 0;
  int splashes_ = 0, hits_ = 0;
  bool started_ = false;
  // Which side of each other bike's track this one was on, for wake crossings (0: not behind it).
  std::array<signed char, 16> wakeSide_{};
};

}  // namespace wl
