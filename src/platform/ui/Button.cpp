/*
 * Runs what is bound to buttons. A tap goes through the scene's bindings in RunCalls and then the
 * listeners added from code; a std::exception from one call is logged and the next still runs. The
 * press-and-release button keeps held_ between pointer events, so a second pointer going down does
 * not run onPress again.
 */
#include "platform/ui/Button.h"

#include <cmath>
#include <string>

#include "platform/core/Application.h"

namespace wl {

WL_REGISTER(Button) {
  WL_FIELD(onClick);
  WL_METHOD(Press);
}

WL_REGISTER(PressReleaseButton) {
  WL_FIELD(onPress);
  WL_FIELD(onRelease);
}

namespace {
void RunCalls(const std::vector<BoundCall>& calls, const char* what) {
  // Copy first: a binding may destroy this button or change its bindings.
  std::vector<BoundCall> copy = calls;
  for (const BoundCall& c : copy) {
    try {
      c.Invoke();
    } catch (const std::exception& ex) {
      Debug::LogError(std::string(what) + " call " + (c.method ? c.method->name : "?") + " failed: " + ex.what());
    }
  }
}
}  // namespace

void Button::Press() {
  if (!CanPress()) return;
  RunCalls(onClick, "Button");
  // Loops over a copy, so a listener may add or remove listeners; one removed during the press
  // still runs this time.
  auto ls = listeners_;
  for (auto& [handle, f] : ls) {
    try {
      f();
    } catch (const std::exception& ex) {
      Debug::LogError(std::string("Button listener failed: ") + ex.what());
    }
  }
}

void PressReleaseButton::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (held_ || !IsInteractable()) return;
  held_ = true;
  RunCalls(onPress, "PressReleaseButton");
}

void PressReleaseButton::OnPointerUp(const PointerEventData& e) {
  Selectable::OnPointerUp(e);
  // Read after the base class has handled the event: while holds_ is above zero the button stays
  // held and onRelease waits.
  if (!held_ || holds_ > 0) return;
  held_ = false;
  RunCalls(onRelease, "PressReleaseButton");
}

void PressReleaseButton::OnDisable() {
  // Without this reset, held_ would make OnPointerDown ignore the first press after the button is
  // enabled again.
  held_ = false;
  Selectable::OnDisable();
}

bool InvokeWithValue(const BoundCall& call, float value) {
  Component* c = call.target.get();
  if (!c || !call.method) return false;
  switch (call.method->arg) {
    case ArgKind::Float: call.method->invoke(c, Arg::Float(value)); break;
    // Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
    case ArgKind::Int: call.method->invoke(c, Arg::Int(static_cast<int>(std::lround(value)))); break;
    case ArgKind::None: call.method->invoke(c, Arg::None()); break;
    case ArgKind::String: call.method->invoke(c, call.arg); break;  // no number to give: keep the scene's
  }
  return true;
}

}  // namespace wl
