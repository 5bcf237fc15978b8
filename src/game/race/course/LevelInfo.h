// The descriptor on the root of every level template: where the player starts, the checkpoint
// chain, the finish, the end views, the opponents of a racing level, and the level's reward and time.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class AIVehicle;
class AIPath;

enum class LevelType : int { Checkpoints = 0, Racing = 1 };

class LevelInfo : public Behaviour {
 public:
  WL_COMPONENT(LevelInfo, Behaviour)
  LevelType levelType = LevelType::Checkpoints;
  Ref<Transform> vehiclePos;
  Ref<Transform> waypoints;
  Ref<Transform> endPoint;
  Ref<Transform> cameraEndPos;
  Ref<Transform> vehicleEndPos;
  Ref<Transform> checkPointsForPosition;
  std::vector<Ref<AIVehicle>> aiVehicles;
  std::vector<Prefab> aiPlayersPrefabs;
  std::vector<Ref<Transform>> aiPlayerPositions;
  std::vector<Ref<AIPath>> aiPaths;
  std::vector<float> forwardSpeeds;
  Ref<GameObject> fireWorks;
  int levelReward = 0;
  int levelTime = 0;

  void Awake() override;

  // Authoring tools: link the position checkpoints into a chain; turn the checkpoints around.
  void DoThis();
  void RotateCheckPoints();
};

}  // namespace wl
