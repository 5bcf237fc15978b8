// The theatre's camera director: plans, once per recording, which camera shows each moment (a
// fly-by at the start, the chase camera, trackside cameras near gates, ramps and bends, a low
// camera on landings) and where play slows down (close finishes, big jumps). The plan depends on
// nothing but the recording and the spots, so the same recording cuts the same way every time.
#pragma once

#include <cstdint>
#include <vector>

#include "game/race/replay/Recording.h"
#include "platform/core/Math.h"

namespace wl {

enum class CameraSpotKind : uint8_t { Gate, Ramp, Bend };

// A trackside camera: where it stands and what it stands by.
struct CameraSpot {
  Vector3 position;
  CameraSpotKind kind = CameraSpotKind::Gate;
};

enum class ShotKind : uint8_t { FlyBy, Chase, Trackside, Landing };

struct Shot {
  float start = 0.0f;  // seconds from the recording's first sample
  ShotKind kind = ShotKind::Chase;
  int spot = -1;      // the trackside camera, or -1
  int rider = 0;      // who the camera shows
  bool slow = false;  // played at half the chosen speed
  Vector3 anchor;     // a landing's point on the water
};

struct CameraView {
  Vector3 position;
  Vector3 target;
  float fieldOfView = 60.0f;
};

class ReplayDirector {
 public:
  static constexpr float kFlyBySeconds = 3.0f;
  // A trackside camera takes the picture while its rider is this close.
  static constexpr float kTracksideMetres = 40.0f;
  // No cut comes sooner than this after the last (a landing may).
  static constexpr float kLeastShotSeconds = 2.0f;
  // Above the water by this much the bike is in the air; this long in the air is a jump worth a
  // low camera, and this long a big one played slowly.
  static constexpr float kAirborneMetres = 1.2f;
  static constexpr float kJumpSeconds = 0.6f;
  static constexpr float kBigJumpSeconds = 1.0f;
  // Two riders at the line within this many seconds is a close finish.
  static constexpr float kCloseFinishSeconds = 1.0f;

  // Plans the shots. follow: the rider every shot shows, or -1 for the leader at each moment (the
  // most gates taken, then the lowest index). Allocates; called when the theatre opens.
  void Plan(const Recording& rec, const std::vector<CameraSpot>& spots, int follow);

  const std::vector<Shot>& shots() const { return shots_; }
  // The shot at t (the first before the start).
  const Shot& ShotAt(float t) const;
  // Where the camera of the shot at t stands and looks. Allocates nothing.
  CameraView ViewAt(const Recording& rec, float t) const;
  // Whether t lies in a part played slowly.
  bool SlowAt(float t) const { return ShotAt(t).slow; }

  // The leader at t: the rider with the most gates taken by then, the lowest index among equals.
  static int LeaderAt(const Recording& rec, float t);

 private:
  std::vector<CameraSpot> spots_;
  std::vector<Shot> shots_;
  Shot none_;
};

}  // namespace wl
