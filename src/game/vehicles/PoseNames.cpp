// The names a script's "pose" step knows the race's vehicles by: "player" (the ridden ski) and
// "rival0", "rival1"... (the level's opponents in their order), and their speed readings.
#include <cmath>
#include <string>

#include "game/ai/AIVehicle.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/hud/RaceReadout.h"
#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Scene.h"
#include "platform/physics/PoseNames.h"

namespace wl {

namespace {

GameObject* FindNamed(const std::string& name) {
  if (name == "player") {
    auto* drive = FindObjectOfType<VehiclePhysicsController>();
    return drive ? drive->gameObject() : nullptr;
  }
  if (name.size() < 6 || name.compare(0, 5, "rival") != 0 ||
      name.find_first_not_of("0123456789", 5) != std::string::npos || name.size() > 7)
    return nullptr;
  const size_t i = std::stoul(name.substr(5));
  const LevelInfo* level = FindObjectOfType<LevelInfo>();
  if (!level || i >= level->aiVehicles.size()) return nullptr;
  const AIVehicle* rival = level->aiVehicles[i].get();
  return rival ? rival->gameObject() : nullptr;
}

bool SpeedReading(GameObject* go, float& speed) {
  if (auto* drive = go->GetComponent<VehiclePhysicsController>()) {
    speed = std::fabs(drive->speed) * RaceReadout::kSpeedReading;
    return true;
  }
  if (auto* car = go->GetComponent<VehicleControl>()) {
    speed = car->speed;
    return true;
  }
  return false;
}

[[maybe_unused]] const bool kRegistered = [] {
  PoseNames::Set({FindNamed, SpeedReading});
  return true;
}();

}  // namespace

}  // namespace wl
