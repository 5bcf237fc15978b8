/*
 * Turns a recording into a list of shots and answers, for a given time, which shot shows and where
 * its camera stands. Plan walks the recording sample by sample, picks the wanted camera and adds a
 * shot when the camera or the speed changes, so shots_ ends up sorted by start. ShotAt searches
 * that order, and ViewAt works out the camera from the shot and its rider's pose at that moment.
 * Plan has to run first, with the same recording ViewAt is then given.
 */
#include "game/race/replay/ReplayDirector.h"

#include <algorithm>
#include <cmath>

namespace wl {

namespace {

Vector3 Forward(float headingDegrees) {
  const float h = headingDegrees * Mathf::Deg2Rad;
  return {std::sin(h), 0.0f, std::cos(h)};
}

Vector3 Right(float headingDegrees) {
  const float h = headingDegrees * Mathf::Deg2Rad;
  return {std::cos(h), 0.0f, -std::sin(h)};
}

// A rider's stretches in the air: the first and last sample off the water.
struct Jump {
  size_t from;
  size_t to;
};

std::vector<Jump> JumpsOf(const ReplayRider& rider) {
  std::vector<Jump> out;
  const size_t n = rider.path.size();
  for (size_t k = 0; k < n;) {
    if (rider.path[k].position.y <= ReplayDirector::kAirborneMetres) {
      ++k;
      continue;
    }
    size_t end = k;
    while (end + 1 < n && rider.path[end + 1].position.y > ReplayDirector::kAirborneMetres) ++end;
    // Both ends count: samples 50 to 55 are six, which at 10 Hz makes 0.6 s, just enough for a
    // jump.
    const float air = static_cast<float>(end + 1 - k) * Recording::kSampleInterval;
    if (air >= ReplayDirector::kJumpSeconds) out.push_back({k, end});
    k = end + 1;
  }
  return out;
}

}  // namespace

int ReplayDirector::LeaderAt(const Recording& rec, float t) {
  int counts[Recording::kMaxRiders] = {};
  for (const ReplayEvent& e : rec.events) {
    // Stopping here relies on the events being in time order. One at exactly t still counts.
    if (e.time > t) break;
    if (e.kind == ReplayEventKind::Gate && e.rider < Recording::kMaxRiders) ++counts[e.rider];
  }
  int best = 0;
  for (size_t r = 1; r < rec.riders.size() && r < Recording::kMaxRiders; ++r)
    if (counts[r] > counts[best]) best = static_cast<int>(r);
  return best;
}

void ReplayDirector::Plan(const Recording& rec, const std::vector<CameraSpot>& spots, int follow) {
  spots_ = spots;
  shots_.clear();
  if (rec.empty()) {
    shots_.push_back({});
    return;
  }
  const size_t riders = rec.riders.size();
  std::vector<std::vector<Jump>> jumps(riders);
  for (size_t r = 0; r < riders; ++r) jumps[r] = JumpsOf(rec.riders[r]);
  // A close finish: the first two riders at the line within a second of each other.
  float closeFrom = -1.0f;
  float closeTo = -1.0f;
  float firstFinish = -1.0f;
  for (const ReplayEvent& e : rec.events) {
    if (e.kind != ReplayEventKind::Finish) continue;
    if (firstFinish < 0.0f) {
      firstFinish = e.time;
    } else if (e.time - firstFinish <= kCloseFinishSeconds) {
      // With finishes at 50.0 and 50.8 s, play is slow from 48.5 to 51.8 s. Without a close finish
      // both stay at -1, a span no sample time falls in.
      closeFrom = firstFinish - 1.5f;
      closeTo = e.time + 1.0f;
      break;
    }
  }
  const size_t n = rec.samples();
  const int landingHold = 10;  // samples after touching down
  for (size_t k = 0; k < n; ++k) {
    const float t = static_cast<float>(k) * Recording::kSampleInterval;
    const int rider = follow >= 0 && static_cast<size_t>(follow) < riders ? follow : LeaderAt(rec, t);
    const ReplayPose& pose = rec.riders[static_cast<size_t>(rider)].path[k];
    Shot want;
    want.start = t;
    want.rider = rider;
    bool bigJump = false;
    const Jump* jump = nullptr;
    // A jump from sample 50 to 57 holds the picture from 47 to 67. Where two overlap, the later
    // one wins, as the loop runs on.
    for (const Jump& j : jumps[static_cast<size_t>(rider)])
      if (k + 3 >= j.from && k <= j.to + landingHold) jump = &j;
    if (t < kFlyBySeconds) {
      want.kind = ShotKind::FlyBy;
    } else if (jump) {
      want.kind = ShotKind::Landing;
      const ReplayRider& path = rec.riders[static_cast<size_t>(rider)];
      const size_t land = std::min(jump->to + 1, path.path.size() - 1);
      const ReplayPose& at = path.path[land];
      want.anchor = at.position + Right(at.heading) * 8.0f + Forward(at.heading) * 6.0f;
      want.anchor.y = 0.6f;
      want.spot = static_cast<int>(jump->from);  // tells one landing from the next
      bigJump = static_cast<float>(jump->to + 1 - jump->from) * Recording::kSampleInterval >= kBigJumpSeconds &&
                k >= jump->from && k <= jump->to + 3;
    } else {
      // The nearest trackside camera in reach; the one showing keeps the picture a little longer.
      const Shot* cur = shots_.empty() ? nullptr : &shots_.back();
      float best = kTracksideMetres;
      for (size_t s = 0; s < spots_.size(); ++s) {
        float d = Vector3::Distance(spots_[s].position, pose.position);
        // Counting as 0.8 of its distance, the camera showing holds its rider out to 50 m, and
        // another must be clearly nearer to take over.
        if (cur && cur->kind == ShotKind::Trackside && cur->spot == static_cast<int>(s)) d *= 0.8f;
        if (d < best) {
          best = d;
          want.kind = ShotKind::Trackside;
          want.spot = static_cast<int>(s);
        }
      }
      if (want.kind != ShotKind::Trackside) want.kind = ShotKind::Chase;
    }
    want.slow = bigJump || (t >= closeFrom && t <= closeTo);
    if (shots_.empty()) {
      shots_.push_back(want);
      continue;
    }
    Shot& cur = shots_.back();
    // The spot is a camera's index in a trackside shot but a sample number in a landing, so it
    // means something only together with the kind.
    const bool sameCamera = cur.kind == want.kind && cur.spot == want.spot && cur.rider == want.rider;
    if (sameCamera && cur.slow == want.slow) continue;
    // A change of speed also renews start, so a chase from 10 s that turns slow at 11 s waits
    // until 13 s for an ordinary cut. A cut put off is weighed afresh at the next sample and drops
    // out if no longer wanted.
    if (sameCamera || want.kind == ShotKind::Landing || cur.kind == ShotKind::FlyBy ||
        t - cur.start >= kLeastShotSeconds) {
      shots_.push_back(want);
    } else if (want.slow != cur.slow) {
      // Too soon to cut: the picture stays, the speed changes all the same.
      Shot same = cur;
      same.start = t;
      same.slow = want.slow;
      shots_.push_back(same);
    }
  }
}

const Shot& ReplayDirector::ShotAt(float t) const {
  if (shots_.empty()) return none_;
  // Finds the first shot starting after t; the one before it is showing. With starts 0, 3 and 7.5,
  // t = 5 finds 7.5 and gives the shot from 3.
  auto it = std::upper_bound(shots_.begin(), shots_.end(), t, [](float v, const Shot& s) { return v < s.start; });
  return it == shots_.begin() ? shots_.front() : *(it - 1);
}

CameraView ReplayDirector::ViewAt(const Recording& rec, float t) const {
  const Shot& s = ShotAt(t);
  const ReplayPose pose = rec.PoseAt(static_cast<size_t>(s.rider), t);
  const Vector3 up = Vector3::up();
  const Vector3 fwd = Forward(pose.heading);
  CameraView v;
  switch (s.kind) {
    case ShotKind::FlyBy: {
      // Half a turn round the start line, from the front quarter to behind.
      const float a = (40.0f + 120.0f * Mathf::Clamp01(t / kFlyBySeconds)) * Mathf::Deg2Rad;
      // The angle runs from 40 degrees off the nose at 0 s through 100 at 1.5 s to 160 at 3 s, 14
      // m out.
      const Vector3 around = fwd * std::cos(a) + Right(pose.heading) * std::sin(a);
      v.position = pose.position + around * 14.0f + up * 4.5f;
      v.target = pose.position + up;
      v.fieldOfView = 55.0f;
      break;
    }
    case ShotKind::Trackside: {
      v.position = s.spot >= 0 && static_cast<size_t>(s.spot) < spots_.size()
                       ? spots_[static_cast<size_t>(s.spot)].position
                       : pose.position + up * 10.0f;
      v.target = pose.position + up * 0.8f;
      // Zoomed so the bike keeps about the same size on screen.
      const float d = std::max(1.0f, Vector3::Distance(v.position, v.target));
      // At 40 m the angle is 2 * atan(7 / 40), about 20 degrees. The limits take hold nearer than
      // about 12 m and beyond about 44 m.
      v.fieldOfView = Mathf::Clamp(2.0f * std::atan(7.0f / d) * Mathf::Rad2Deg, 18.0f, 60.0f);
      break;
    }
    case ShotKind::Landing:
      v.position = s.anchor;
      v.target = pose.position + up * 0.5f;
      v.fieldOfView = 50.0f;
      break;
    case ShotKind::Chase:
      v.position = pose.position - fwd * 9.0f + up * 3.5f;
      v.target = pose.position + fwd * 4.0f + up;
      v.fieldOfView = 60.0f;
      break;
  }
  return v;
}

}  // namespace wl
