#include "platform/ui/Button.h"

namespace wl {

WL_REGISTER(Button) {
  r.Field("interactable", &Button::interactable);
  r.Field("onClick", &Button::onClick);
  r.Method("Press", &Button::Press);
}

void Button::Press() {
  if (!CanPress()) return;
  // Copy first: a binding may destroy this button or change its bindings.
  std::vector<BoundCall> calls = onClick;
  for (const BoundCall& c : calls) c.Invoke();
}

}  // namespace wl
