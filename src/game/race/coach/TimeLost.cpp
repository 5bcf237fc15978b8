/*
 * When a race is finished, finds the sections where the run lost most to the best run and to the
 * coach's, lists them and marks them on a small map. Start loads the coach's run and collects the
 * course points, and the start event sets the clock the finish is timed by. The finish handler
 * stores the losses and the finish section's index before the lists and the map are drawn, since
 * both read them. Practise later turns a stored loss into a practice start and restarts the level.
 */
#include "game/race/coach/TimeLost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/localization/LocalizationManager.h"
#include "game/race/GameManager.h"
#include "game/race/coach/CoachRace.h"
#include "game/race/coach/Practice.h"
#include "game/race/course/LapTriggerScript.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/course/WaypointScript.h"
#include "game/race/ghost/GhostRace.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Scene.h"
#include "platform/core/TextCatalog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace wl {

WL_REGISTER(TimeLost) {
  WL_FIELD(column);
  WL_FIELD(map);
  WL_FIELD(bestLines);
  WL_FIELD(coachLines);
  WL_RUNTIME(lostToBest);
  WL_RUNTIME(lostToCoach);
  WL_METHOD(Practise);
}

namespace {

// The gates in the order a run splits at them, each once: a checkpoint level's chain, or a racing
// level's position checkpoints (whose chain closes into a lap).
void CourseGates(const LevelInfo& level, bool gates, std::vector<Vector3>& out) {
  // Without a chain nothing is added, so the course is then just its start and finish.
  const Transform* chain = gates ? level.waypoints.get() : level.checkPointsForPosition.get();
  if (!chain || chain->childCount() == 0) return;
  const size_t most = static_cast<size_t>(chain->childCount());
  std::vector<const Transform*> seen;
  for (const Transform* gate = chain->GetChild(0); gate && seen.size() < most;) {
    // A lap's chain leads back to a gate already taken; stopping there keeps each gate once and
    // ends the walk.
    if (std::find(seen.begin(), seen.end(), gate) != seen.end()) break;
    seen.push_back(gate);
    out.push_back(gate->position());
    const GameObject* next = nullptr;
    if (gates) {
      if (auto* link = gate->gameObject()->GetComponent<WaypointScript>()) next = link->nextWaypoint.get();
    } else if (auto* link = gate->gameObject()->GetComponent<LapTriggerScript>()) {
      next = link->nextTrigger.get();
    }
    gate = next ? next->transform() : nullptr;
  }
}

GameObject* Child(GameObject* parent, const char* name) {
  Transform* t = parent ? parent->transform()->Find(name) : nullptr;
  return t ? t->gameObject() : nullptr;
}

}  // namespace

void TimeLost::Start() {
  GameManager* gm = GameManager::instance.get();
  // Free ride has no sections: the column stays hidden.
  if (!gm || !gm->Rules().KeepsBestRun() || !gm->levelInfo) return;
  if (GameObject* c = column.get()) c->SetActive(true);
  race_ = gm;
  RaceEvents& ev = gm->events();
  ev.started.Subscribe<&TimeLost::OnStarted>(this);
  ev.finished.Subscribe<&TimeLost::OnFinished>(this);
  std::string why;
  // A coach run that does not load is left empty, which the finish handler treats as nothing to
  // compare with.
  if (!LoadCoachRun(gm->Rules(), gm->currentLevel, coach_, why)) coach_.Clear();
  // The order of course_ is relied on by DrawMap: the start at index 0, gate n at index n, the
  // finish last.
  course_.push_back(gm->levelInfo->vehiclePos ? gm->levelInfo->vehiclePos->position() : Vector3::zero());
  CourseGates(*gm->levelInfo, gm->Rules().HasGates(), course_);
  // Without an end point the finish is drawn at the start.
  course_.push_back(gm->levelInfo->endPoint ? gm->levelInfo->endPoint->position() : course_.front());
}

void TimeLost::OnDestroy() {
  if (GameManager* gm = race_.get()) gm->events().Unsubscribe(this);
  race_ = nullptr;
}

void TimeLost::OnStarted(const race::Started&) { sinceGo_.MarkGo(); }

void TimeLost::OnFinished(const race::Finished&) {
  auto* ghosts = FindObjectOfType<GhostRace>();
  if (!ghosts || !sinceGo_.started()) return;
  const float seconds = sinceGo_.Seconds();
  const BestRun& run = ghosts->run();
  // Sections are numbered from 0, so the number of splits is also the index of the section after
  // the last gate. WorstSections returns that index only when both runs have equally many splits,
  // so no other section can be taken for the finish.
  finishSection_ = static_cast<int>(run.splits.size());
  // Kept in a member because Practise needs the same reference after this event, to find the pose
  // and time at the gate.
  best_ = ghosts->best();
  const bool hasBest = !best_.splits.empty() && best_.time > 0.0f;
  lostToBest = hasBest ? WorstSections(run.splits, seconds, best_.splits, best_.time, toBest) : 0;
  const bool hasCoach = !coach_.splits.empty() && coach_.time > 0.0f;
  lostToCoach = hasCoach ? WorstSections(run.splits, seconds, coach_.splits, coach_.time, toCoach) : 0;
  List(bestLines, toBest, lostToBest, hasBest);
  List(coachLines, toCoach, lostToCoach, hasCoach);
  DrawMap();
}

// "1–2: +0.8 s", "Start–1: +0.3 s", "5–Finish: +1.2 s"; "No time lost"; "Nothing to compare yet".
void TimeLost::List(const std::vector<Ref<Text>>& lines, const std::array<SectionLoss, 3>& losses, int count,
                    bool compared) {
  static const std::string kSection = "{a}\u2013{b}: +{t} s", kStart = "Start", kFinish = "Finish",
                           kNone = "No time lost", kNothing = "Nothing to compare yet";
  // A racing level's checkpoints count on past each lap.
  for (size_t k = 0; k < lines.size(); ++k) {
    Text* t = lines[k].get();
    if (!t) continue;
    // Only a line that shows a loss can be practised, and only in a mode with gates, the same
    // conditions Practise checks again.
    const bool practisable = static_cast<int>(k) < count && race_ && race_->Rules().HasGates();
    // The line's own button (its parent) practises it.
    if (Transform* parent = t->transform()->parent())
      if (auto* b = parent->gameObject()->GetComponent<Button>()) b->interactable = practisable;
    // Lines past the last loss keep this empty text, which clears whatever they showed before;
    // only the first line gets a message when there is no loss.
    char line[128] = "";
    if (static_cast<int>(k) < count) {
      const SectionLoss& s = losses[k];
      char a[32], b[32], secs[24];
      if (s.section == 0)
        std::snprintf(a, sizeof a, "%s", Localized("coach.lost.start", kStart).c_str());
      else
        std::snprintf(a, sizeof a, "%d", s.section);
      // With five splits, section 2 reads 2 to 3 and section 5 reads 5 to Finish.
      if (s.section == finishSection_)
        std::snprintf(b, sizeof b, "%s", Localized("coach.lost.finish", kFinish).c_str());
      else
        std::snprintf(b, sizeof b, "%d", s.section + 1);
      // Rounds to tenths, so 0.84 shows as 0.8; the lower limit keeps a listed loss from showing
      // as zero.
      FormatTenths(secs, sizeof secs, std::max(0.1f, std::round(s.seconds * 10.0f) / 10.0f));
      char section[64];
      TextCatalog::Compose(section, sizeof section, Localized("coach.lost.section", kSection),
                           {{"{a}", a}, {"{b}", b}, {"{t}", secs}});
      static const std::string kPractise = "{s} \u00b7 Practise";
      if (practisable)
        TextCatalog::Compose(line, sizeof line, Localized("coach.lost.practise", kPractise), {{"{s}", section}});
      else
        std::snprintf(line, sizeof line, "%s", section);
    } else if (k == 0) {
      std::snprintf(line, sizeof line, "%s",
                    compared ? Localized("coach.lost.none", kNone).c_str()
                             : Localized("coach.lost.nothing", kNothing).c_str());
    }
    t->SetText(line);
  }
}

// Indices 0 to 2 are the losses to the best run and 3 to 5 those to the coach, so 4 means the
// coach's second loss. An index without a stored loss does nothing.
void TimeLost::Practise(int k) {
  GameManager* gm = race_.get();
  const bool coach = k >= 3;
  const int i = coach ? k - 3 : k;
  if (!gm || !gm->Rules().HasGates() || i < 0 || i >= (coach ? lostToCoach : lostToBest)) return;
  PracticeStart start;
  if (!Practice::StartFor(coach ? coach_ : best_, (coach ? toCoach : toBest)[static_cast<size_t>(i)].section, start))
    return;
  // These are set after StartFor, which resets the whole struct first. Practice::Start compares
  // mode and level with the loaded race and drops the request when they differ.
  start.mode = gm->currentMode;
  start.level = gm->currentLevel;
  start.againstCoach = coach;
  // The request has to be in place before the restart, as the new scene's Practice picks it up in
  // its Start.
  Practice::Request(start);
  gm->Restart();
}

// The course fitted into the map's box (north up, same scale both ways); a section's mark sits
// halfway between the gates it joins.
void TimeLost::DrawMap() {
  GameObject* box = map.get();
  auto* area = box ? box->GetComponent<RectTransform>() : nullptr;
  if (!area || course_.size() < 2) return;
  float minX = course_[0].x, maxX = minX, minZ = course_[0].z, maxZ = minZ;
  for (const Vector3& p : course_) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  const Vector2 room{area->sizeDelta.x - 24.0f, area->sizeDelta.y - 24.0f};
  // The tighter direction sets the scale: room of 200 by 100 for a course 400 by 100 gives 0.5,
  // not 1. The minimum extent of 1 avoids dividing by zero when the course runs straight along one
  // axis.
  const float s = std::min(room.x / std::max(maxX - minX, 1.0f), room.y / std::max(maxZ - minZ, 1.0f));
  const Vector2 mid{(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f};
  // World z becomes the map's y, so mid.y holds a z value.
  auto onMap = [&](const Vector3& p) { return Vector2{(p.x - mid.x) * s, (p.z - mid.y) * s}; };
  char name[16];
  // The dots are children named Dot0, Dot1 and so on, and the first missing number ends the loop.
  // Spare dots are hidden; course points beyond the last dot are not drawn.
  for (int k = 0;; ++k) {
    std::snprintf(name, sizeof name, "Dot%d", k);
    GameObject* dot = Child(box, name);
    if (!dot) break;
    const bool shown = static_cast<size_t>(k) < course_.size();
    dot->SetActive(shown);
    if (shown)
      if (auto* r = dot->GetComponent<RectTransform>()) r->anchoredPosition = onMap(course_[static_cast<size_t>(k)]);
  }
  // The start and the finish are not gates.
  const int gates = static_cast<int>(course_.size()) - 2;
  // The coach's marks stand a little right of the best run's, so a section both lost shows both.
  auto place = [&](const char* who, const std::array<SectionLoss, 3>& losses, int count, float aside) {
    for (int k = 0; k < 3; ++k) {
      std::snprintf(name, sizeof name, "%s%d", who, k);
      GameObject* mark = Child(box, name);
      if (!mark) continue;
      mark->SetActive(k < count);
      // Without gates the modulo below would divide by zero.
      if (k >= count || gates < 1) continue;
      // Section s runs from point s (0: the start) to point s + 1; a racing lap wraps round.
      const int s = losses[static_cast<size_t>(k)].section;
      // With 4 gates, section 6 joins points 2 and 3 on the second lap, and section 4 joins point
      // 4 back to point 1. If section 12 is the finish section, it runs from point 4 to point 5,
      // the finish.
      const int from = s == 0 ? 0 : 1 + (s - 1) % gates;
      const int to = s == finishSection_ ? gates + 1 : 1 + s % gates;
      const Vector2 a = onMap(course_[static_cast<size_t>(from)]), b = onMap(course_[static_cast<size_t>(to)]);
      if (auto* r = mark->GetComponent<RectTransform>()) r->anchoredPosition = (a + b) * 0.5f + Vector2{aside, 0.0f};
    }
  };
  place("Best", toBest, lostToBest, -10.0f);
  place("Coach", toCoach, lostToCoach, 10.0f);
}

}  // namespace wl
