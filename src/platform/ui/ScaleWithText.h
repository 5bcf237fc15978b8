// Scales its widget and everything in it with the player's text size (Text::textScale), about the
// point its anchors place it from, so a widget in a corner grows out of that corner and widgets
// sharing an anchor keep their gaps in proportion. The labels inside keep their own size: the
// widget's scale already enlarges them. For the race screen's readouts.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class ScaleWithText : public Behaviour {
 public:
  WL_COMPONENT(ScaleWithText, Behaviour)
  // Whether a label's object is this widget or inside one.
  static bool Scales(const GameObject* go);
};

}  // namespace wl
