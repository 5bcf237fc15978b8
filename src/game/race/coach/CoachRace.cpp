#include "game/race/coach/CoachRace.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "game/localization/LocalizationManager.h"
#include "game/progress/PrefKeys.h"
#include "game/race/GameManager.h"
#include "game/race/ghost/GhostRace.h"
#include "game/race/ghost/GhostRider.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(CoachRace) {
  WL_FIELD(coachPrefab);
  WL_FIELD(trail);
  WL_FIELD(marks);
  WL_FIELD(markSeconds);
  WL_FIELD(trailLead);
  WL_FIELD(trailLift);
  WL_FIELD(labelNear);
  WL_RUNTIME(coaching);
  WL_RUNTIME(trailFrom);
  WL_RUNTIME(coach);
  WL_RUNTIME(recordedRun);
  WL_METHOD(KeepRun);
}

namespace {
// Forty recorded runs of up to 200 s each.
constexpr size_t kMaxCoachBytes = size_t{2} << 20;
// How far along the coach's path the search for the bike's nearest sample looks each frame.
constexpr int kSearchAhead = 40;
constexpr int kMostMarks = 64;
}  // namespace

namespace {

// The recorded runs' stored forms, read once per assets folder: checkpoints 0..19, racing 20..39
// (empty: none recorded), or why the file does not read.
struct CoachTable {
  std::string readFrom, why;
  bool read = false;
  std::array<std::string, 40> runs;
};

const CoachTable& Table() {
  static CoachTable t;
  const std::string& assets = Application::assetsPath();
  if (t.read && t.readFrom == assets) return t;
  t = {};
  t.read = true;
  t.readFrom = assets;
  std::string text;
  nlohmann::json doc;
  if (!ReadInputFile(assets + "/data/coach.json", text, t.why, kMaxCoachBytes) || !ParseJson(text, doc, t.why))
    return t;
  if (!doc.is_object() || doc.value("version", 0) != 1) {
    t.why = "not version 1";
    return t;
  }
  for (int list = 0; list < 2; ++list) {
    const char* name = list ? "racing" : "checkpoints";
    const auto it = doc.find(name);
    if (it == doc.end() || !it->is_array() || it->size() != 20) {
      t.why = std::string("no list \"") + name + "\" of 20 levels";
      return t;
    }
    for (size_t i = 0; i < 20; ++i)
      if ((*it)[i].is_string()) t.runs[static_cast<size_t>(list) * 20 + i] = (*it)[i].get<std::string>();
  }
  return t;
}

}  // namespace

bool LoadCoachRun(const RaceModeRules& rules, int level, BestRun& out, std::string& why) {
  out.Clear();
  if (!rules.KeepsBestRun() || level < 0 || level >= 20) {
    why = "no coach in this mode";
    return false;
  }
  const CoachTable& t = Table();
  if (!t.why.empty()) {
    why = t.why;
    return false;
  }
  const std::string& run = t.runs[static_cast<size_t>(level + (rules.HasStandings() ? 20 : 0))];
  if (run.empty()) {
    why = "no run recorded for this level";
    return false;
  }
  return BestRun::Decode(run, out, why);
}

void CoachRace::Start() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->Rules().KeepsBestRun()) return;
  race_ = gm;
  RaceEvents& ev = gm->events();
  ev.started.Subscribe<&CoachRace::OnStarted>(this);
  ev.finished.Subscribe<&CoachRace::OnFinished>(this);
  ev.failed.Subscribe<&CoachRace::OnFailed>(this);
  if (Prefs::GetInt(PrefKeys::Coach, PrefKeys::CoachDefault) == 0) return;
  std::string why;
  if (!LoadCoachRun(gm->Rules(), gm->currentLevel, run_, why) || run_.path.empty()) {
    Debug::LogWarning("CoachRace: no coach on this level (" + why + "); racing without one");
    run_.Clear();
    return;
  }
  coaching = true;
  const GhostPose first = run_.PoseAt(0.0f);
  if (coachPrefab) {
    GameObject* g = Instantiate(coachPrefab, first.position, Quaternion::Euler(0.0f, first.heading, first.lean));
    coach = g ? g->GetComponent<GhostRider>() : nullptr;
    if (coach) coach->ShowPose(0.0f, first);
    if (Transform* l = g ? g->transform()->Find("CoachLabel") : nullptr) {
      label_ = l->gameObject();
      // The label in the race's language, as the switch that turned the coach on reads.
      static const std::string kCoach = "Coach";
      if (auto* text = label_->GetComponent<TextMesh>()) text->SetText(Localized("coach.switch", kCoach));
    }
  }
  if (LineRenderer* line = trail.get()) {
    marks = std::clamp(marks, 2, kMostMarks);
    line->SetPositionCount(marks);  // sized once: the frames only move the points
    line->gameObject()->SetActive(true);
    DrawTrail();
  }
}

void CoachRace::OnDestroy() {
  if (GameManager* gm = race_.get()) gm->events().Unsubscribe(this);
  race_ = nullptr;
}

void CoachRace::OnStarted(const race::Started&) {
  sinceGo_.MarkGo();
  riding_ = coaching;
}

void CoachRace::OnEnded() {
  riding_ = false;
  if (coach) coach->gameObject()->SetActive(false);
  if (trail) trail->gameObject()->SetActive(false);
}

void CoachRace::LateUpdate() {
  if (!riding_) return;
  const float t = sinceGo_.Seconds();
  if (coach) {
    coach->ShowPose(t, run_.PoseAt(t));
    // Close to the bike the label would fill the view: it shows only with the coach a way off.
    if (label_) {
      GameManager* gm = race_.get();
      const Transform* bike = gm ? gm->vehicleTransform.get() : nullptr;
      const bool far = !bike || (bike->position() - coach->transform()->position()).magnitude() > labelNear;
      if (label_->activeSelf() != far) label_->SetActive(far);
    }
  }
  DrawTrail();
}

// From the coach's sample nearest the bike (searched forward from the last one, so a course that
// crosses itself does not send the trail back), the coach's next seconds on the water.
void CoachRace::DrawTrail() {
  LineRenderer* line = trail.get();
  GameManager* gm = race_.get();
  const Transform* bike = gm ? gm->vehicleTransform.get() : nullptr;
  if (!line || !bike || run_.path.empty()) return;
  const Vector3 at = bike->position();
  const int last = static_cast<int>(run_.path.size()) - 1;
  auto flat = [&](int i) {
    const Vector3 d = run_.path[static_cast<size_t>(i)].position - at;
    return d.x * d.x + d.z * d.z;
  };
  int best = std::min(trailFrom, last);
  for (int i = best + 1; i <= std::min(last, trailFrom + kSearchAhead); ++i)
    if (flat(i) < flat(best)) best = i;
  trailFrom = best;
  // The first point a little ahead of the bike, clear of its arrow.
  int first = best;
  while (first < last && flat(first) < trailLead * trailLead) ++first;
  const float start = static_cast<float>(first) * BestRun::kSampleInterval;
  for (int k = 0; k < line->positionCount(); ++k) {
    Vector3 p = run_.PoseAt(start + static_cast<float>(k) * markSeconds).position;
    float y = p.y;
    // On the water as it moves now, wherever the coach rode.
    if (Physics::WaterHeightAt(p.x, p.z, y)) p.y = y + trailLift;
    line->SetPosition(k, p);
  }
}

void CoachRace::KeepRun() {
  GameManager* gm = race_.get();
  auto* ghosts = FindObjectOfType<GhostRace>();
  if (!gm || !gm->isGameOver || !ghosts) {
    Debug::LogWarning("CoachRace: KeepRun before the race is over keeps nothing");
    return;
  }
  BestRun r = ghosts->run();
  r.time = ghosts->runTime;
  recordedRun = r.Encode();
}

}  // namespace wl
