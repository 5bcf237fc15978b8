// The race screen's readings that change while riding: the speed (the speed reading, shown in
// km/h) and the progress: checkpoints taken out of the level's total, the place among the racers
// in racing levels, nothing in free ride. A label is rewritten only when its value changes.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class Text;

class RaceReadout : public Behaviour {
 public:
  WL_COMPONENT(RaceReadout, Behaviour)
  // The speed reading is world units per second times this (the opponents' limits use it too).
  static constexpr float kSpeedReading = 2.7f;

  Ref<Text> speedText;
  Ref<Text> progressText;  // "3 / 6"
  Ref<Text> captionText;   // what progressText counts: "Checkpoints" or "Place"

  void Update() override;

 private:
  int shownSpeed_ = -1;
  int shownA_ = -1, shownB_ = -1;
  int shownTexts_ = -1;  // the text catalogue's generation the caption was written in
};

}  // namespace wl
