// What a script's "pose" step may name besides an object path, told by the game at start-up:
// the object a name stands for ("player", "rival0") and a vehicle's speed reading.
#pragma once

#include <string>

namespace wl {

class GameObject;

struct PoseNames {
  GameObject* (*find)(const std::string& name) = nullptr;            // null: nothing goes by it now
  bool (*speedReading)(GameObject* object, float& speed) = nullptr;  // false: the object is no vehicle

  static void Set(const PoseNames& names);
  static const PoseNames& InUse();
};

}  // namespace wl
