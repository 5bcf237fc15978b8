#include "game/race/ghost/GhostRider.h"

namespace wl {

WL_REGISTER(GhostRider) {
  WL_RUNTIME(replayTime);
  WL_RUNTIME(ghostPosition);
  WL_RUNTIME(ghostHeading);
  WL_RUNTIME(ghostLean);
}

void GhostRider::ShowPose(float time, const GhostPose& pose) {
  replayTime = time;
  ghostPosition = pose.position;
  ghostHeading = pose.heading;
  ghostLean = pose.lean;
  transform()->SetPositionAndRotation(pose.position, Quaternion::Euler(0.0f, pose.heading, pose.lean));
}

}  // namespace wl
