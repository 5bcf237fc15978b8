#include "game/vehicles/DriveAssist.h"

#include <algorithm>

namespace wl {

DriveRequest BlendAssists(const RaceAssists& assists, const Autopilot::Advice& advice, DriveRequest player) {
  if (!advice.fresh) return player;
  DriveRequest out = player;
  const float share = static_cast<float>(std::clamp(assists.steeringAssist, 0, RaceAssists::kMaxSteering)) / 100.0f;
  if (share > 0.0f) out.steer = std::clamp(player.steer + (advice.steer - player.steer) * share, -1.0f, 1.0f);
  if (assists.autoThrottle && player.forward <= 0.0f && player.reverse <= 0.0f) {
    out.forward = std::clamp(advice.forward, 0.0f, 1.0f);
    out.reverse = std::clamp(advice.reverse, 0.0f, 1.0f);
    // A turn too tight for the speed takes the handbrake too, unless the player holds it.
    if (player.hand <= 0.0f) out.hand = std::clamp(advice.hand, 0.0f, 1.0f);
  }
  return out;
}

}  // namespace wl
