/*
 * Samples the player and the rivals while a run goes on and turns what it holds into recordings.
 * Start gathers the riders, sizes the buffers and subscribes to the race's events; OnStarted
 * empties the buffers, and from then on LateUpdate feeds Record and the event handlers feed Event.
 * The end of the run only sets stopAt_, so sampling goes on through the tail, after which KeepBest
 * writes a new best. Snapshot unrolls the ring into a recording, and LoadBest reads a kept one
 * back or builds one from the stored best run.
 */
#include "game/race/replay/ReplayRecorder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "game/ai/AIVehicle.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/ghost/GhostRace.h"
#include "game/race/modes/RaceModeRules.h"
#include "game/vehicles/VehicleNitro1.h"
#include "platform/core/Application.h"
#include "platform/net/CacheFile.h"
#include "platform/prefs/Prefs.h"

namespace wl {

WL_REGISTER(ReplayRecorder) {
  WL_RUNTIME(ghostRace);
  WL_RUNTIME(recording);
  WL_RUNTIME(recordedSeconds);
  WL_RUNTIME(riderCount);
}

WL_REGISTER(ReplayContact) {
  WL_RUNTIME(recorder);
  WL_RUNTIME(rider);
}

namespace {

// A full wake at this speed and above (metres per second).
constexpr float kFullWakeSpeed = 30.0f;

float Signed180(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

}  // namespace

void ReplayRecorder::Start() {
  GameManager* gm = GameManager::instance.get();
  // Without a player vehicle nothing is subscribed, so recording never starts and race_ stays
  // null.
  if (!gm || !gm->vehicleTransform) return;
  ghostRace = FindObjectOfType<GhostRace>();
  mode_ = gm->currentMode;
  level_ = gm->currentLevel;
  riders_.reserve(Recording::kMaxRiders);
  vehicles_.reserve(Recording::kMaxRiders);
  riders_.push_back(gm->vehicleTransform);
  vehicles_.push_back(gm->currentVehicle);
  if (gm->levelInfo)
    for (const Ref<AIVehicle>& ai : gm->levelInfo->aiVehicles)
      if (ai && riders_.size() < Recording::kMaxRiders) {
        // riders_ and vehicles_ grow together, since Snapshot pairs them by index. The size is
        // read before the push: 1 gives -1 for the first rival, 2 gives -2 for the next.
        riders_.push_back(ai->transform());
        vehicles_.push_back(-1 - static_cast<int>(vehicles_.size() - 1));  // rival k is -1 - k
      }
  riderCount = static_cast<int>(riders_.size());
  const bool race = gm->Rules().KeepsBestRun();
  capacity_ = race ? Recording::kMaxSamples : kFreeRideSamples;
  ring_.resize(riders_.size());
  for (auto& r : ring_) r.reserve(capacity_);
  events_.reserve(Recording::kMaxEvents);
  now_.resize(riders_.size());
  last_.resize(riders_.size());
  for (size_t r = 0; r < riders_.size(); ++r) {
    if (!riders_[r]) continue;
    ReplayContact* probe = riders_[r]->gameObject()->AddComponent<ReplayContact>();
    if (!probe) continue;
    probe->recorder = this;
    probe->rider = static_cast<int>(r);
  }
  RaceEvents& ev = gm->events();
  // Subscribed after the buffers are sized, because OnStarted writes last_ by rider index.
  ev.started.Subscribe<&ReplayRecorder::OnStarted>(this);
  ev.checkpointTaken.Subscribe<&ReplayRecorder::OnCheckpointTaken>(this);
  ev.positionCheckpointEntered.Subscribe<&ReplayRecorder::OnPositionCheckpoint>(this);
  ev.coinsPicked.Subscribe<&ReplayRecorder::OnCoins>(this);
  ev.opponentFinished.Subscribe<&ReplayRecorder::OnOpponentFinished>(this);
  ev.finished.Subscribe<&ReplayRecorder::OnFinished>(this);
  ev.failed.Subscribe<&ReplayRecorder::OnFailed>(this);
  race_ = gm;
}

void ReplayRecorder::OnDestroy() {
  if (GameManager* gm = race_.get()) gm->events().Unsubscribe(this);
  race_ = nullptr;
}

ReplayPose ReplayRecorder::PoseOf(const Transform* t, const ReplayPose& last) const {
  // A rider whose transform is gone stands still at its last pose, which keeps the rings equally
  // long.
  if (!t) return last;
  const Vector3 e = t->eulerAngles();
  ReplayPose p;
  p.position = t->position();
  p.heading = e.y;
  // An x of 350 is -10 signed and becomes a pitch of 10, nose up; the theatre negates it again for
  // the model.
  p.pitch = -Signed180(e.x);  // the engine's x turns the nose down
  p.lean = Signed180(e.z);
  return p;
}

void ReplayRecorder::OnStarted(const race::Started&) {
  sinceGo_.MarkGo();
  recording = true;
  taken_ = 0;
  for (auto& r : ring_) r.clear();
  events_.clear();
  lastTime_ = 0.0f;
  stopAt_ = -1.0f;
  for (size_t r = 0; r < riders_.size(); ++r) last_[r] = PoseOf(riders_[r].get(), last_[r]);
  // Takes sample 0 at once: the span is zero, so the blend factor is 1 and the poses are those of
  // this moment.
  Record(0.0f);
}

// The samples due since the last frame, each blended between the last frame's poses and this one's.
void ReplayRecorder::Record(float seconds) {
  for (size_t r = 0; r < riders_.size(); ++r) now_[r] = PoseOf(riders_[r].get(), last_[r]);
  const float span = seconds - lastTime_;
  // With the last frame at 0.95 s and this one at 1.05, the sample due at 1.0 is blended half and
  // half. A long frame goes round several times, a short one often takes no sample at all.
  for (;;) {
    const float due = static_cast<float>(taken_) * Recording::kSampleInterval;
    // The slack lets a sample through whose due time is a rounding error past the frame's.
    if (due > seconds + 1e-5f) break;
    const float f = span > 0.0f ? Mathf::Clamp01((due - lastTime_) / span) : 1.0f;
    const size_t slot = taken_ % capacity_;
    for (size_t r = 0; r < riders_.size(); ++r) {
      const ReplayPose& a = last_[r];
      const ReplayPose& b = now_[r];
      ReplayPose p;
      p.position = Vector3::LerpUnclamped(a.position, b.position, f);
      // The short way round: from 350 to 10 the difference is +20, so halfway is 360 rather than
      // 180.
      p.heading = a.heading + Mathf::DeltaAngle(a.heading, b.heading) * f;
      p.pitch = Mathf::LerpUnclamped(a.pitch, b.pitch, f);
      p.lean = Mathf::LerpUnclamped(a.lean, b.lean, f);
      std::vector<ReplayPose>& ring = ring_[r];
      // The wake follows the speed over the last tenth of a second.
      if (taken_ > 0) {
        // 1.5 m since the previous sample is 15 m/s, half the full speed, so the wake is 0.5. The
        // very first sample has nothing to measure from and keeps the default.
        const ReplayPose& before = ring[(taken_ - 1) % capacity_];
        p.wake = Mathf::Clamp01(Vector3::Distance(before.position, p.position) / Recording::kSampleInterval /
                                kFullWakeSpeed);
      }
      // Until the ring is full, slot equals its size and the pose is appended; from then on it
      // overwrites the oldest.
      if (slot < ring.size())
        ring[slot] = p;
      else
        ring.push_back(p);
    }
    ++taken_;
  }
  last_.swap(now_);
  lastTime_ = seconds;
  const size_t held = std::min(taken_, capacity_);
  recordedSeconds = held > 1 ? static_cast<float>(held - 1) * Recording::kSampleInterval : 0.0f;
}

void ReplayRecorder::LateUpdate() {
  if (!recording) return;
  const float seconds = sinceGo_.Seconds();
  Record(seconds);
  const bool nitro = VehicleNitro1::NitroClicked || VehicleNitro1::ButtonHeld;
  // Logged on the press only: nitroOn_ holds the last frame's state, so holding the button adds
  // nothing more.
  if (nitro && !nitroOn_) Event(ReplayEventKind::Nitro, 0, 1);
  nitroOn_ = nitro;
  // stopAt_ is below zero until the run has ended. A finish at 62.4 s stops the recording at the
  // first frame from 65.4 s on.
  if (stopAt_ >= 0.0f && seconds >= stopAt_) {
    recording = false;
    // GhostRace has decided by now (whichever heard the finish first) whether it was the best.
    if (outcome_ == ReplayOutcome::Finished && ghostRace && ghostRace->newBest) KeepBest();
  }
}

void ReplayRecorder::Event(ReplayEventKind kind, int rider, int value) {
  if (!recording) return;
  // Full: the oldest goes, as the oldest samples do, but the gates and finishes the timeline marks
  // go last.
  if (events_.size() == Recording::kMaxEvents) {
    auto drop = std::find_if(events_.begin(), events_.end(), [](const ReplayEvent& e) {
      return e.kind != ReplayEventKind::Gate && e.kind != ReplayEventKind::Finish;
    });
    // erase keeps the rest in time order, which ReplayDirector::LeaderAt and the clock's jumps
    // rely on, and makes room for the push within the reserved capacity.
    events_.erase(drop == events_.end() ? events_.begin() : drop);
  }
  events_.push_back({kind, static_cast<uint8_t>(rider), sinceGo_.Seconds(), value});
}

void ReplayRecorder::Contact(int rider) { Event(ReplayEventKind::Contact, rider, 0); }

void ReplayContact::OnCollisionEnter(const Collision&) {
  if (ReplayRecorder* r = recorder.get()) r->Contact(rider);
}

void ReplayRecorder::OnCheckpointTaken(const race::CheckpointTaken& e) { Event(ReplayEventKind::Gate, 0, e.taken); }

void ReplayRecorder::OnPositionCheckpoint(const race::PositionCheckpointEntered&) {
  Event(ReplayEventKind::Gate, 0, ++gates_);
}

void ReplayRecorder::OnCoins(const race::CoinsPicked& e) {
  Event(e.pickup == RacePickup::Coin ? ReplayEventKind::Coin : ReplayEventKind::Pickup, 0, e.coins);
}

// The race tells which opponent only by count: the finish goes to the rival nearest the line.
void ReplayRecorder::OnOpponentFinished(const race::OpponentFinished& e) {
  // Kept for the player's own finish: after two opponents, finishers_ + 1 is 3.
  finishers_ = e.finishers;
  GameManager* gm = race_.get();
  int rider = 1;
  if (gm && gm->levelInfo && gm->levelInfo->endPoint && riders_.size() > 1) {
    const Vector3 line = gm->levelInfo->endPoint->position();
    float best = -1.0f;
    for (size_t r = 1; r < riders_.size(); ++r) {
      if (!riders_[r]) continue;
      const float d = Vector3::Distance(riders_[r]->position(), line);
      if (best < 0.0f || d < best) best = d, rider = static_cast<int>(r);
    }
  }
  Event(ReplayEventKind::Finish, rider, e.finishers);
}

void ReplayRecorder::OnFinished(const race::Finished&) {
  Event(ReplayEventKind::Finish, 0, finishers_ + 1);
  EndRun(ReplayOutcome::Finished);
}

void ReplayRecorder::OnFailed(const race::Failed&) { EndRun(ReplayOutcome::Failed); }

void ReplayRecorder::EndRun(ReplayOutcome outcome) {
  // The first ending counts: a failure during the tail of a finish changes neither the outcome nor
  // stopAt_.
  if (!recording || stopAt_ >= 0.0f) return;
  outcome_ = outcome;
  stopAt_ = sinceGo_.Seconds() + kTailSeconds;
}

bool ReplayRecorder::Snapshot(Recording& out) const {
  out.Clear();
  if (taken_ == 0 || riders_.empty()) return false;
  out.mode = mode_;
  out.level = level_;
  GameManager* gm = race_.get();
  out.outcome = gm && !gm->Rules().KeepsBestRun() ? ReplayOutcome::FreeRide : outcome_;
  const size_t held = std::min(taken_, capacity_);
  // With 1500 samples taken and room for 1201, the oldest held is number 299, so times move back
  // by 29.9 s: an event at 40.0 lands at 10.1 and one at 20 is left out.
  const size_t first = taken_ - held;
  const float shift = static_cast<float>(first) * Recording::kSampleInterval;
  out.riders.resize(riders_.size());
  for (size_t r = 0; r < riders_.size(); ++r) {
    out.riders[r].vehicle = vehicles_[r];
    out.riders[r].path.reserve(held);
    for (size_t k = first; k < taken_; ++k) out.riders[r].path.push_back(ring_[r][k % capacity_]);
  }
  const float end = static_cast<float>(held - 1) * Recording::kSampleInterval;
  for (const ReplayEvent& e : events_) {
    const float t = e.time - shift;
    if (t < 0.0f) continue;
    ReplayEvent moved = e;
    // An event later than the last sample would otherwise lie past the end of the poses.
    moved.time = std::min(t, end);
    out.events.push_back(moved);
  }
  return true;
}

std::string ReplayRecorder::BestFile(int mode, int level) {
  return Application::persistentDataPath() + "/replays/best-" + std::to_string(mode) + "-" + std::to_string(level) +
         ".replay";
}

void ReplayRecorder::FromBestRun(const BestRun& run, int mode, int level, int vehicle, Recording& out) {
  out.Clear();
  out.mode = mode;
  out.level = level;
  out.outcome = ReplayOutcome::Finished;
  out.riders.resize(1);
  out.riders[0].vehicle = vehicle;
  const size_t n = std::min(run.path.size(), Recording::kMaxSamples);
  out.riders[0].path.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    // The stored path goes over pose for pose, so its spacing is taken to be kSampleInterval.
    const GhostPose& g = run.path[k];
    ReplayPose p;
    p.position = g.position;
    p.heading = g.heading;
    p.lean = g.lean;
    if (k > 0)
      p.wake = Mathf::Clamp01(Vector3::Distance(run.path[k - 1].position, g.position) / Recording::kSampleInterval /
                              kFullWakeSpeed);
    out.riders[0].path.push_back(p);
  }
  const float end = out.Duration();
  for (size_t k = 0; k < run.splits.size(); ++k)
    out.events.push_back({ReplayEventKind::Gate, 0, std::min(run.splits[k], end), static_cast<int>(k + 1)});
  out.events.push_back({ReplayEventKind::Finish, 0, std::min(run.time, end), 1});
}

bool ReplayRecorder::LoadBest(int mode, int level, int vehicle, Recording& out) {
  out.Clear();
  const std::string path = BestFile(mode, level);
  if (CacheFile::Exists(path)) {
    std::string text;
    std::string why;
    if (CacheFile::Read(path, Recording::kMaxTextBytes, text, why) && Recording::Decode(text, out, why) &&
        (out.mode != mode || out.level != level)) {
      // Whether out is empty decides below: cleared here, it lets the call go on to the stored
      // path.
      why = "another level's";
      out.Clear();
    }
    if (!out.empty()) return true;
    Debug::LogWarning("ReplayRecorder: the best run's recording " + path + " cannot be read (" + why +
                      "); showing the best run's path instead");
  }
  const RaceModeRules& rules = RaceModeRules::For(mode);
  if (!rules.KeepsBestRun()) return false;
  const std::string key = rules.BestRunKey(level);
  if (!Prefs::HasKey(key)) return false;
  BestRun run;
  std::string why;
  if (!BestRun::Decode(Prefs::GetString(key), run, why) || run.path.empty()) return false;
  FromBestRun(run, mode, level, vehicle, out);
  return !out.empty();
}

void ReplayRecorder::KeepBest() {
  Recording rec;
  if (!Snapshot(rec)) return;
  const std::string path = BestFile(mode_, level_);
  std::error_code ec;
  // The error_code form reports instead of throwing, and a folder already there is no error. If ec
  // is set, the write below is skipped and ec's message is the one logged.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string error;
  if (ec || !CacheFile::Write(path, rec.Encode(), error))
    Debug::LogWarning("ReplayRecorder: the best run's recording could not be kept (" + (ec ? ec.message() : error) +
                      ")");
}

}  // namespace wl
