// A pressable button: on press it calls its bound operations in order.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class Button : public Behaviour {
  WL_COMPONENT(Button, Behaviour)
 public:
  bool interactable = true;
  std::vector<BoundCall> onClick;

  // Whether a tap can press it now: active, enabled and interactable.
  virtual bool CanPress() const { return interactable && isActiveAndEnabled(); }
  // Presses the button as a tap would: calls every binding in order.
  void Press();
};

}  // namespace wl
