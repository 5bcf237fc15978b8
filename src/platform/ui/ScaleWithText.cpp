/*
 * Tells whether an object or any of its ancestors carries the marker component; null gives false.
 */
#include "platform/ui/ScaleWithText.h"

namespace wl {

WL_REGISTER(ScaleWithText) {}

bool ScaleWithText::Scales(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (t->gameObject()->GetComponent<ScaleWithText>()) return true;
  return false;
}

}  // namespace wl
