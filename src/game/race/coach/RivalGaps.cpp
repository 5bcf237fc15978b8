/*
 * Sets the time at which each rival passes a position checkpoint against the player's splits, at
 * four points of the race. Start finds the rivals and subscribes to the race events, the start
 * event resets the counts, LateUpdate records passes, and the end event writes the result lines.
 * Recording goes on after that, because a rival still short of the player's last checkpoint has
 * only a provisional gap, redrawn as it advances.
 */
#include "game/race/coach/RivalGaps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/ai/AIVehicle.h"
#include "game/ai/VehicleInfo.h"
#include "game/localization/LocalizationManager.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/ghost/GhostRace.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Scene.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(RivalGaps) {
  WL_FIELD(captions);
  WL_FIELD(completeLines);
  WL_FIELD(failLines);
}

int RivalGaps::Quarters(const float* player, int count, const float* rival, int rivalCount, float now,
                        std::array<float, 4>& out) {
  out.fill(0.0f);
  if (count < 4) return 0;
  for (int q = 0; q < 4; ++q) {
    // The checkpoint that ends the quarter: a quarter, half, three quarters and all of them.
    const int k = std::max(0, (count * (q + 1) + 3) / 4 - 1);
    // The index k rounds up: 10 checkpoints give 2, 4, 7 and 9. A player there at 30.0 s, with the
    // rival still missing at 32.5 s, gets -2.5, and the lead can only grow.
    out[static_cast<size_t>(q)] = player[k] - (k < rivalCount ? rival[k] : now);
  }
  return 4;
}

void RivalGaps::Start() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->Rules().HasStandings() || !gm->levelInfo) return;
  race_ = gm;
  for (const Ref<GameObject>& c : captions)
    if (GameObject* g = c.get()) g->SetActive(true);
  const auto& ai = gm->levelInfo->aiVehicles;
  // A rival keeps its index in aiVehicles, which also picks its result line, so a missing vehicle
  // does not shift the others.
  for (size_t r = 0; r < rivals_.size() && r < ai.size(); ++r)
    if (AIVehicle* v = ai[r].get()) rivals_[r] = v->gameObject()->GetComponent<VehicleInfo>();
  RaceEvents& ev = gm->events();
  ev.started.Subscribe<&RivalGaps::OnStarted>(this);
  ev.finished.Subscribe<&RivalGaps::OnFinished>(this);
  ev.failed.Subscribe<&RivalGaps::OnFailed>(this);
}

void RivalGaps::OnDestroy() {
  if (GameManager* gm = race_.get()) gm->events().Unsubscribe(this);
  race_ = nullptr;
}

void RivalGaps::OnStarted(const race::Started&) {
  sinceGo_.MarkGo();
  racing_ = true;
  ended_ = false;
  // The times need no clearing, as only entries below the passed count are read.
  passed_.fill(0);
}

// Each rival's time at each position checkpoint it passes in order, taken the frame it counts;
// after the player's finish until each rival reached the player's last checkpoint, so the lines
// that showed a lower bound then tell the gap.
void RivalGaps::LateUpdate() {
  if (!racing_) return;
  const float now = sinceGo_.Seconds();
  bool more = false;
  for (size_t r = 0; r < rivals_.size(); ++r) {
    const VehicleInfo* v = rivals_[r].get();
    if (!v) continue;
    // Laps are flattened into one running count: lapNo 1 with 12 checkpoints a lap and
    // triggerCount 3 gives 15. The cap keeps writes inside times_.
    const int passed = std::min(v->lapNo * v->totalCheckPoints + v->triggerCount, kMostCheckpoints);
    more = more || passed_[r] < passed;
    while (passed_[r] < passed) times_[r][static_cast<size_t>(passed_[r]++)] = now;
  }
  if (!ended_) return;
  if (more) ShowLines();
  bool waiting = false;
  for (size_t r = 0; r < rivals_.size(); ++r) waiting = waiting || (rivals_[r] && passed_[r] < playerPassed_);
  if (!waiting) racing_ = false;
}

void RivalGaps::OnEnded(bool won) {
  if (!racing_ || ended_) return;
  // Must run before ended_ is set: it takes in this frame's passes and returns without drawing, so
  // the lines are first written below.
  LateUpdate();
  ended_ = true;
  won_ = won;
  const auto* ghosts = FindObjectOfType<GhostRace>();
  playerPassed_ = ghosts ? static_cast<int>(ghosts->run().splits.size()) : 0;
  ShowLines();
}

void RivalGaps::ShowLines() {
  const auto* ghosts = FindObjectOfType<GhostRace>();
  if (!ghosts) return;
  const std::vector<float>& splits = ghosts->run().splits;
  const float now = sinceGo_.Seconds();
  const std::vector<Ref<Text>>& lines = won_ ? completeLines : failLines;
  for (size_t r = 0; r < rivals_.size() && r < lines.size(); ++r) {
    Text* t = lines[r].get();
    const VehicleInfo* v = rivals_[r].get();
    if (!t || !v) continue;
    std::array<float, 4> gaps;
    const int n = Quarters(splits.data(), static_cast<int>(splits.size()), times_[r].data(), passed_[r], now, gaps);
    if (n == 0) continue;
    char line[128], q[4][24];
    for (int k = 0; k < 4; ++k) {
      // Rounded before the sign is chosen, so a gap of -0.04 shows as zero without a minus.
      const float g = std::round(gaps[static_cast<size_t>(k)] * 10.0f) / 10.0f;
      char number[16];
      FormatTenths(number, sizeof number, std::fabs(g));
      std::snprintf(q[k], sizeof q[k], "%s%s", g < 0.0f ? "-" : g > 0.0f ? "+" : "", number);
    }
    std::snprintf(line, sizeof line, "%s: %s | %s | %s | %s s", v->gameObject()->name().c_str(), q[0], q[1], q[2],
                  q[3]);
    t->SetText(line);
  }
}

}  // namespace wl
