/*
 * Keeps one shared PoseNames, which Set overwrites whole; until then both its callbacks are null.
 */
#include "platform/physics/PoseNames.h"

namespace wl {

namespace {
PoseNames& Names() {
  static PoseNames names;
  return names;
}
}  // namespace

void PoseNames::Set(const PoseNames& names) { Names() = names; }
const PoseNames& PoseNames::InUse() { return Names(); }

}  // namespace wl
