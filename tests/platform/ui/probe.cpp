/*
 * Registers UiProbe's click counter and methods by name, so that scene bindings can call them.
 */
#include "platform/ui/UiTest.h"

namespace wl::test {
WL_REGISTER(UiProbe) {
  r.Field("clicks", &UiProbe::clicks);
  r.Method("Click", &UiProbe::Click);
  r.Method("SetFloat", &UiProbe::SetFloat);
  r.Method("SetInt", &UiProbe::SetInt);
  r.Method("Steer", &UiProbe::Steer);
}
}  // namespace wl::test
