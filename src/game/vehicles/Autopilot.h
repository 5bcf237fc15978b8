// The autopilot (--autopilot): drives the player's vehicle through VehicleStandardInput exactly as
// a player would, by feeding the named axes and keys (or the touch operations on Android), never
// by moving the vehicle. It steers for the next checkpoint, then the finish (racing levels: the
// position checkpoints, then the finish), holds nitro on straights, and backs off and then resets
// the vehicle when it is stuck. It runs as an engine system while the "autopilot" setting is "1".
#pragma once

namespace wl {

class Transform;

class Autopilot {
 public:
  // The "autopilot" setting is "1" (the --autopilot option sets it).
  static bool Enabled();

  struct Stats {
    int frames = 0;             // frames it drove
    float seconds = 0.0f;       // game time it drove
    int reverses = 0;           // times it backed off an obstacle
    int resets = 0;             // times it pressed the reset key
    int targetsReached = 0;     // checkpoints or position checkpoints it steered through
    float longestStuck = 0.0f;  // longest stretch in seconds without progress
    float nitroTime = 0.0f;     // seconds it held nitro
  };
  // What the autopilot did since the game scene last loaded.
  static const Stats& stats();
  // Where it is steering now (none when idle).
  static Transform* currentTarget();

  // What it would feed this frame, worked out for the drive assists when the autopilot itself is
  // off (it then presses no key and never resets the bike). Not fresh outside the race.
  struct Advice {
    bool fresh = false;
    float steer = 0.0f;    // -1..1
    float forward = 0.0f;  // 0..1
    float reverse = 0.0f;  // 0..1: brakes while moving forwards, backs off when stuck
    float hand = 0.0f;     // 0..1: the handbrake for a turn too tight to make at speed
  };
  static const Advice& advice();
};

}  // namespace wl
