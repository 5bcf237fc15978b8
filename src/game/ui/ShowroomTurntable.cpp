/*
 * Scales the turn by frame time: at 20 degrees per second a revolution takes 18 seconds.
 */
#include "game/ui/ShowroomTurntable.h"

#include "platform/core/Time.h"

namespace wl {

WL_REGISTER(ShowroomTurntable) { WL_FIELD(degreesPerSecond); }

void ShowroomTurntable::Update() {
  transform()->Rotate(Vector3{0, degreesPerSecond * Time::deltaTime(), 0}, Space::World);
}

}  // namespace wl
