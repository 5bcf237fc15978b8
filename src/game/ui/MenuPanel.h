// Shows and hides its own object: the open and close buttons of panels that have no screen
// component of their own (achievements, free gifts).
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class MenuPanel : public Behaviour {
 public:
  WL_COMPONENT(MenuPanel, Behaviour)
  void Show();
  void Hide();
};

}  // namespace wl
