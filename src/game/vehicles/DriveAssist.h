// The drive assists' blend: the player's steering and pedals with the autopilot's advice for the
// same frame, as this race's assists ask (src/game/race/Assists.h).
#pragma once

#include "game/race/Assists.h"
#include "game/vehicles/Autopilot.h"

namespace wl {

struct DriveRequest {
  float steer = 0.0f;    // -1..1
  float forward = 0.0f;  // 0..1
  float reverse = 0.0f;  // 0..1
  float hand = 0.0f;     // 0..1, the handbrake
};

// Steering: the assist's share of the autopilot's steering, the rest the player's. Auto-throttle:
// the autopilot's pedals (it eases off and brakes for bends, backs off when stuck) while the
// player presses neither pedal (and its handbrake in a turn too tight for the speed, unless the
// player holds it); a pressed pedal is the player's word. Advice that is not fresh
// (the countdown, a pause, the end) leaves the player's request as it is.
DriveRequest BlendAssists(const RaceAssists& assists, const Autopilot::Advice& advice, DriveRequest player);

}  // namespace wl
