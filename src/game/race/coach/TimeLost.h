// The complete panel's "Where the time went": the three gate-to-gate sections in which the run
// lost most against the best run and against the coach's run, in tenths of a second, and a
// picture-free mini map of the course (a dot per gate) with those sections marked and numbered.
#pragma once

#include <array>
#include <vector>

#include "game/race/RaceEvents.h"
#include "game/race/SinceGo.h"
#include "game/race/coach/SectionLoss.h"
#include "game/race/ghost/BestRun.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace wl {

class GameManager;
class Text;

class TimeLost : public Behaviour {
 public:
  WL_COMPONENT(TimeLost, Behaviour)
  Ref<GameObject> column;  // shown on levels with sections (not free ride)
  Ref<GameObject> map;     // holds "Dot0".., "Best0".."Best2" and "Coach0".."Coach2"
  std::vector<Ref<Text>> bestLines;
  std::vector<Ref<Text>> coachLines;

  int lostToBest = 0;   // sections listed against the best run
  int lostToCoach = 0;  // and against the coach
  std::array<SectionLoss, 3> toBest{}, toCoach{};

  void Start() override;
  void OnDestroy() override;
  // "Practise" on line k (0..2 against the best, 3..5 against the coach): the level again from the
  // gate before that section (checkpoint levels).
  void Practise(int k);

 private:
  void OnStarted(const race::Started&);
  void OnFinished(const race::Finished&);
  void List(const std::vector<Ref<Text>>& lines, const std::array<SectionLoss, 3>& losses, int count, bool compared);
  void DrawMap();

  Ref<GameManager> race_;
  SinceGo sinceGo_;
  BestRun coach_;
  BestRun best_;                 // the best run this finish was compared with
  int finishSection_ = -1;       // the section that ends at the finish
  std::vector<Vector3> course_;  // start, each gate once in chain order, finish
};

}  // namespace wl
