// One call into game code whose exception is logged and stops only that call: a component's
// callback must not take the frame, the physics step or an ad sequence down with it.
#pragma once

#include <exception>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"

namespace wl {

// Logs "<Type>.<what> failed: <reason>".
template <class F>
void Guarded(const Component* owner, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    Debug::LogError(owner->GetType().name() + "." + what + " failed: " + ex.what());
  }
}

// Logs the reason alone.
template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    Debug::LogError(ex.what());
  }
}

}  // namespace wl
