// Says what this race was set to: the rivals' difficulty on the race screen and on both result
// panels (racing levels), and on the result panels the assists that were on. The race's choices
// are fixed at set-up, so the labels are written once, before any panel shows; on the defaults
// nothing is written (the labels carry Normal and only racing levels show them).
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class Text;

class AssistsReadout : public Behaviour {
 public:
  WL_COMPONENT(AssistsReadout, Behaviour)
  Ref<Text> raceDifficultyText;
  Ref<Text> completeDifficultyText;
  Ref<Text> completeAssistsText;
  Ref<Text> failDifficultyText;
  Ref<Text> failAssistsText;

  void Start() override;
};

}  // namespace wl
