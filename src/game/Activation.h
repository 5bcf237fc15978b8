// Shows or hides an object that the scene may leave unset: scenes often omit optional panels,
// badges and effects, and a missing one is simply skipped.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

inline void SetActiveIfPresent(const Ref<GameObject>& object, bool active) {
  if (GameObject* g = object.get()) g->SetActive(active);
}

}  // namespace wl
