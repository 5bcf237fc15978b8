/*
 * Times and records a run from "Go" to its end, compares it with an earlier run and stores it when
 * it is the better one. Start loads and checks the stored best, picks the run to race, places the
 * ghost and only then subscribes to the race events. From there the started event resets the
 * recording, LateUpdate samples the vehicle and moves the ghost by one clock, and gate events add
 * splits. Finishing stores and shows the result; failing only ends the run. The racing flag gates
 * all of this, so events outside a run change nothing.
 */
#include "game/race/ghost/GhostRace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/Activation.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/progress/PrefKeys.h"
#include "game/race/Assists.h"
#include "game/race/GameManager.h"
#include "game/race/course/LapTriggerScript.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/course/WaypointScript.h"
#include "game/race/ghost/GhostCode.h"
#include "game/race/ghost/GhostCodeText.h"
#include "game/race/ghost/GhostRider.h"
#include "game/race/hud/HudPalette.h"
#include "game/race/hud/RaceResult.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Application.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Graphic.h"

namespace wl {

// The first group holds the settings and labels the code works from, the second the state it
// writes as the race goes. The recorded runs, store keys and sampling state are not listed.
WL_REGISTER(GhostRace) {
  WL_FIELD(ghostPrefab);
  WL_FIELD(splitText);
  WL_FIELD(splitSeconds);
  WL_FIELD(aheadColor);
  WL_FIELD(behindColor);
  WL_FIELD(evenColor);
  WL_FIELD(runTimeText);
  WL_FIELD(bestTimeText);
  WL_FIELD(bestDiffText);
  WL_FIELD(newBestMark);
  WL_FIELD(assistedBestMark);
  WL_RUNTIME(racing);
  WL_RUNTIME(runTime);
  WL_RUNTIME(gatesPassed);
  WL_RUNTIME(bestTime);
  WL_RUNTIME(newBest);
  WL_RUNTIME(ghost);
}

namespace {

// "-0.8 s" ahead, "+1.2 s" behind, "0.0 s" level, rounded to tenths (with the language's decimal
// sign); returns -1, 1 or 0.
int FormatDifference(float seconds, char* out, size_t size) {
  // Rounding comes before the sign is chosen, so the sign always fits the digits shown: -0.83
  // gives -8 tenths and "-0.8 s", while -0.04 rounds to zero and reads "0.0 s" with no minus.
  const float tenths = std::round(seconds * 10.0f);
  char number[24];  // leaves room in a 32-byte line for the sign and " s"
  FormatTenths(number, sizeof number, std::fabs(tenths) / 10.0f);
  const int sign = tenths < 0.0f ? -1 : tenths > 0.0f ? 1 : 0;
  // A cut-short text is still a terminated one; an encoding error leaves it empty.
  if (std::snprintf(out, size, "%s%s s", sign < 0 ? "-" : sign > 0 ? "+" : "", number) < 0 && size > 0) out[0] = '\0';
  return sign;
}

// A missing label is skipped, so callers need not test for one. Without a colour the label keeps
// the one it has.
void ShowText(Text* label, const char* text, const Color* color = nullptr) {
  if (!label) return;
  if (color) {
    label->color = *color;
    label->SetVerticesDirty();
  }
  label->SetText(text);
}

// The level's course in the order a run splits at it: checkpoint levels along their checkpoints'
// chain (a finish needs them all), racing levels along the position checkpoints' chain, round
// again for each lap.
CourseLine CourseOf(const LevelInfo& level, const RaceModeRules& rules) {
  CourseLine c;
  if (level.vehiclePos) c.start = level.vehiclePos->position();
  c.finish = level.endPoint ? level.endPoint->position() : c.start;
  c.everyGate = rules.HasGates();
  // Both kinds of level start from the first child, but the order after it comes from the links
  // between gates, not from the order of the children.
  const Transform* chain = c.everyGate ? level.waypoints.get() : level.checkPointsForPosition.get();
  if (!chain || chain->childCount() == 0) return c;
  c.gates.reserve(BestRun::kMaxSplits);
  const size_t children = static_cast<size_t>(chain->childCount());
  // Checkpoint levels stop at one entry for each child. Racing levels may list more entries than
  // children: a ring of 8 is listed again and again until kMaxSplits entries are reached.
  const size_t most = std::min(c.everyGate ? children : BestRun::kMaxSplits, BestRun::kMaxSplits);
  std::vector<const Transform*> visited;
  visited.reserve(most);
  for (const Transform* gate = chain->GetChild(0); gate && c.gates.size() < most;) {
    // A checkpoint is taken once; a racing level's chain goes round again for each lap.
    if (c.everyGate && std::find(visited.begin(), visited.end(), gate) != visited.end()) break;
    c.gates.push_back(gate->position());
    visited.push_back(gate);
    const GameObject* next = nullptr;
    if (c.everyGate) {
      if (auto* link = gate->gameObject()->GetComponent<WaypointScript>()) next = link->nextWaypoint.get();
    } else if (auto* link = gate->gameObject()->GetComponent<LapTriggerScript>()) {
      next = link->nextTrigger.get();
    }
    gate = next ? next->transform() : nullptr;
  }
  // A chain that leaves checkpoints out says nothing of the order they are taken in: the run is
  // then held only to the straight line from the start to the finish.
  if (c.everyGate && c.gates.size() < most) {
    // With 5 checkpoints under the parent but only 3 reached by the links, the 3 are dropped as
    // well.
    c.gates.clear();
    c.everyGate = false;
  }
  return c;
}

}  // namespace

void GhostRace::Start() {
  GameManager* gm = GameManager::instance.get();
  // Leaving here also leaves race_ unset and nothing subscribed, so the component stays idle and
  // OnDestroy has nothing to undo.
  if (!gm || !gm->Rules().KeepsBestRun() || !gm->levelInfo) return;
  key_ = gm->Rules().BestRunKey(gm->currentLevel);
  run_.Reserve();
  // A record no run of this course could make (a crafted or damaged save) would never be beaten:
  // it is dropped, and the next finish stores a real one.
  const CourseLine course = CourseOf(*gm->levelInfo, gm->Rules());
  if (Prefs::HasKey(key_)) {
    std::string why;
    hasBest_ = BestRun::Decode(Prefs::GetString(key_), best_, why) && best_.FitsCourse(course, why);
    if (!hasBest_) {
      // Decoding may have succeeded and only the course check failed, so best_ can hold a full run
      // here; clearing it keeps best() empty when there is no usable record.
      best_.Clear();
      Debug::LogWarning("GhostRace: the saved best run " + key_ + " cannot be read (" + why +
                        "); racing without it, the next completed run replaces it");
    }
  }
  bestTime = hasBest_ ? best_.time : 0.0f;
  hasBestTime_ = hasBest_;
  timeKey_ = gm->Rules().BestTimeKey(gm->currentLevel);
  // The best time is stored under its own key and may be lower than the stored run's. With a run
  // of 61.2 s and a time of 60.5 s, 60.5 is the time to beat, though the ghost still rides the
  // 61.2 s run.
  if (Prefs::HasKey(timeKey_)) {
    const float stored = Prefs::GetFloat(timeKey_);
    const float least = BestRun::LeastTime(course, 0);
    if (!(std::isfinite(stored) && stored > 0.0f && stored >= least)) {
      char text[160];
      if (std::isfinite(stored))
        std::snprintf(text, sizeof text, "%g s, faster than the %.1f s the course allows", double(stored),
                      double(least));
      else
        std::snprintf(text, sizeof text, "not a number of seconds");
      Debug::LogWarning("GhostRace: the saved best time " + timeKey_ + " is left out (" + text +
                        "); the next completed run replaces it");
    } else if (!hasBest_ || stored < bestTime) {
      bestTime = stored;
      hasBestTime_ = true;
    }
  }
  // The assist mark belongs to the time's key and counts only when a best time was accepted above.
  bestAssisted_ = hasBestTime_ && Prefs::GetInt(timeKey_ + std::string(PrefKeys::BestAssistedSuffix), 0) != 0;
  if (hud_palette::ColourBlindSafe()) {
    aheadColor = hud_palette::kSafeAhead;
    behindColor = hud_palette::kSafeBehind;
    shapes_ = true;
  }
  // raced_ points into this object, at best_ or friend_, and owns nothing; neither may be cleared
  // or reassigned while it is being raced.
  raced_ = hasBest_ ? &best_ : nullptr;
  // A friend's code races instead of the stored best; the stored best still decides "New best".
  if (const GhostCode* code = GhostCode::PendingFor(gm->Rules().number(), gm->currentLevel)) {
    std::string why;
    if (code->run.FitsCourse(course, why)) {
      // Copied, so a later change to the pending code does not touch the run being raced.
      friend_ = code->run;
      raced_ = &friend_;
    } else {
      Debug::LogWarning("GhostRace: the friend's code is not a run of this course (" + why + "); racing without it");
    }
  }
  // Only the ghost depends on these conditions. With ghosts switched off or an empty path, raced_
  // stays set and the splits are still compared.
  if (raced_ && ghostPrefab && !raced_->path.empty() && Prefs::GetInt(PrefKeys::Ghosts, PrefKeys::GhostsDefault) != 0) {
    const GhostPose first = raced_->PoseAt(0.0f);
    GameObject* g = Instantiate(ghostPrefab, first.position, Quaternion::Euler(0.0f, first.heading, first.lean));
    ghost = g->GetComponent<GhostRider>();
    if (ghost) ghost->ShowPose(0.0f, first);
    if (ghost && raced_ == &friend_) ghost->ShowLabel(Localized(codes_text::kFriend.key, codes_text::kFriend.english));
  }
  RaceEvents& ev = gm->events();
  ev.started.Subscribe<&GhostRace::OnStarted>(this);
  ev.checkpointTaken.Subscribe<&GhostRace::OnCheckpointTaken>(this);
  ev.positionCheckpointEntered.Subscribe<&GhostRace::OnPositionCheckpoint>(this);
  ev.finished.Subscribe<&GhostRace::OnFinished>(this);
  ev.failed.Subscribe<&GhostRace::OnFailed>(this);
  race_ = gm;
}

void GhostRace::OnDestroy() {
  if (GameManager* gm = race_.get()) gm->events().Unsubscribe(this);
  race_ = nullptr;
}

GhostPose GhostRace::VehiclePose() const {
  GameManager* gm = race_.get();
  const Transform* t = gm ? gm->vehicleTransform.get() : nullptr;
  // Without a vehicle the last known pose stands in, so recording carries on in place instead of
  // jumping to the origin.
  if (!t) return lastPose_;
  const Vector3 e = t->eulerAngles();
  // Turns 0 to 360 into -180 to 180. A lean of 350 becomes -10, so blending from -10 to 5 passes
  // through upright and not round the long way.
  const float lean = e.z > 180.0f ? e.z - 360.0f : e.z;
  return {t->position(), e.y, lean};
}

void GhostRace::OnStarted(const race::Started&) {
  sinceGo_.MarkGo();
  racing = true;
  runTime = 0.0f;
  gatesPassed = 0;
  run_.Clear();
  lastPose_ = VehiclePose();
  lastTime_ = 0.0f;
  // Sample 0 is the pose at "Go". Record takes the next sample's time from the path's size, so
  // this entry must be there before the first frame is recorded.
  run_.path.push_back(lastPose_);
  GameManager* gm = race_.get();
  if (gm && gm->levelInfo && gm->levelInfo->checkPointsForPosition)
    nextPositionCheckpoint_ = gm->levelInfo->checkPointsForPosition->GetChild(0);
}

// The samples due since the last frame, each blended between the last frame's pose and this one's.
void GhostRace::Record(float seconds) {
  const GhostPose now = VehiclePose();
  const float span = seconds - lastTime_;
  // Sample k is due at k intervals after "Go", whatever the frame rate. At 10 Hz, a frame from
  // 0.48 s to 0.73 s adds the samples for 0.5, 0.6 and 0.7 s, and a short frame may add none. Past
  // kMaxSamples the path stops growing while the clock runs on.
  while (run_.path.size() < BestRun::kMaxSamples) {
    const float due = static_cast<float>(run_.path.size()) * BestRun::kSampleInterval;
    // The small tolerance keeps a sample that falls on this frame from slipping to the next
    // through float rounding.
    if (due > seconds + 1e-5f) break;
    // The fraction of the frame at which the sample falls: due at 0.5 s between 0.48 and 0.52
    // gives 0.5. If no time has passed, this frame's pose is taken whole and nothing is divided by
    // zero.
    const float f = span > 0.0f ? Mathf::Clamp01((due - lastTime_) / span) : 1.0f;
    run_.path.push_back({Vector3::LerpUnclamped(lastPose_.position, now.position, f),
                         lastPose_.heading + Mathf::DeltaAngle(lastPose_.heading, now.heading) * f,
                         Mathf::LerpUnclamped(lastPose_.lean, now.lean, f)});
  }
  lastPose_ = now;
  lastTime_ = seconds;
}

void GhostRace::LateUpdate() {
  // Checked before the racing test, so a notice shown just before the end is still hidden on time.
  // A negative value means none is waiting.
  if (splitHideAt_ >= 0.0f && Time::time() >= splitHideAt_) {
    splitHideAt_ = -1.0f;
    if (splitText) splitText->gameObject()->SetActive(false);
  }
  if (!racing) return;
  runTime = sinceGo_.Seconds();
  Record(runTime);
  if (ghost && raced_) ghost->ShowPose(runTime, raced_->PoseAt(runTime));
}

void GhostRace::OnCheckpointTaken(const race::CheckpointTaken&) {
  if (racing) Split(sinceGo_.Seconds());
}

// Racing levels split at their position checkpoints, taken in the order of their chain.
void GhostRace::OnPositionCheckpoint(const race::PositionCheckpointEntered& e) {
  // Only the checkpoint next in the chain counts; entering another, or the same one twice in a
  // row, adds no split. Once a link leads nowhere, no more are taken.
  if (!racing || !nextPositionCheckpoint_ || e.checkpoint != nextPositionCheckpoint_.get()) return;
  Transform* hit = nextPositionCheckpoint_.get();
  Transform* successor = nullptr;
  if (auto* link = hit->gameObject()->GetComponent<LapTriggerScript>())
    if (GameObject* n = link->nextTrigger.get()) successor = n->transform();
  nextPositionCheckpoint_ = successor;
  Split(sinceGo_.Seconds());
}

void GhostRace::Split(float seconds) {
  gatesPassed += 1;
  // gatesPassed goes on counting beyond the split limit, so later gates still keep their number
  // but have no time stored.
  if (run_.splits.size() < BestRun::kMaxSplits) run_.splits.push_back(seconds);
  const size_t index = static_cast<size_t>(gatesPassed - 1);
  if (!raced_ || index >= raced_->splits.size() || !splitText) return;
  // Negative means ahead: reaching the gate at 11.2 s against 12.0 s shows "-0.8 s".
  ShowDifference(splitText.get(), seconds - raced_->splits[index]);
  splitText->gameObject()->SetActive(true);
  splitHideAt_ = Time::time() + splitSeconds;
}

void GhostRace::EndRun() {
  racing = false;
  if (ghost) ghost->gameObject()->SetActive(false);
}

// Inside the outcome's store batch: a better run is written in the same commit as the unlock.
void GhostRace::OnFinished(const race::Finished&) {
  if (!racing) return;
  const float seconds = sinceGo_.Seconds();
  runTime = seconds;
  // Adds the samples due up to the finish. It must come before the run is encoded, or the stored
  // path would lack the stretch since the last frame.
  Record(seconds);
  EndRun();
  run_.time = seconds;
  const bool assisted = AnyAssistOn();
  // Judged against the best time rather than the run being raced, so beating a friend's ghost is
  // not in itself a new best.
  newBest = BestRun::Replaces(hasBestTime_, bestTime, bestAssisted_, seconds, assisted);
  if (newBest) {
    Prefs::SetString(key_, run_.Encode());
    // The run and its time are written together, so the two keys agree after each new best.
    Prefs::SetFloat(timeKey_, seconds);
    // An unassisted best removes the mark of an earlier assisted one; left in place, it would
    // label the new time as assisted at the next load.
    const std::string mark = timeKey_ + std::string(PrefKeys::BestAssistedSuffix);
    if (assisted)
      Prefs::SetInt(mark, 1);
    else if (Prefs::HasKey(mark))
      Prefs::DeleteKey(mark);
    bestAssisted_ = assisted;
  }
  // bestTime and hasBestTime_ still describe the best before this run, which the result panel
  // needs for its difference.
  ShowResult(seconds);
}

void GhostRace::OnFailed(const race::Failed&) {
  if (racing) EndRun();
}

void GhostRace::ShowDifference(Text* label, float seconds) {
  char text[32], shaped[40];
  const int sign = FormatDifference(seconds, text, sizeof text);
  // The shape carries ahead, behind or level without relying on colour; it goes before the sign in
  // the same label.
  if (shapes_) {
    const char* shape = sign < 0   ? hud_palette::kAheadShape
                        : sign > 0 ? hud_palette::kBehindShape
                                   : hud_palette::kEvenShape;
    std::snprintf(shaped, sizeof shaped, "%s%s", shape, text);
  }
  ShowText(label, shapes_ ? shaped : text, sign < 0 ? &aheadColor : (sign > 0 ? &behindColor : &evenColor));
}

void GhostRace::ShowResult(float seconds) {
  char text[64];
  RaceResult::SecondsText(loc::kTime, RaceResult::kTimeText, seconds, text, sizeof text);
  ShowText(runTimeText.get(), text);
  // After a new best, this run's time is shown as the best, since bestTime still holds the old
  // one.
  RaceResult::SecondsText(loc::kBest, RaceResult::kBestText, newBest ? seconds : bestTime, text, sizeof text);
  ShowText(bestTimeText.get(), text);
  // Measured against the earlier best, so a new best of 58.0 s over 60.0 s shows "-2.0 s". On a
  // first completed run there is nothing to compare, and the label is left as it was.
  if (hasBestTime_) ShowDifference(bestDiffText.get(), seconds - bestTime);
  if (newBest) SetActiveIfPresent(newBestMark, true);
  if (bestAssisted_) SetActiveIfPresent(assistedBestMark, true);
}

}  // namespace wl
