// Live standings of a racing level: one progress number per vehicle each frame, a stable sort,
// rank labels over the vehicles and the first three names on the race screen's panel.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class VehicleInfo;

struct CarPos {
  WL_STRUCT(CarPos)
  Ref<VehicleInfo> vehicleInfo;
  int lapNo = 0;
  int triggerCount = 0;
  float distanceToNextTrigger = 0.0f;
  float progress = 0.0f;
};

class PositionManager : public Behaviour {
 public:
  WL_COMPONENT(PositionManager, Behaviour)
  static constexpr int kLapWeight = 100000;
  static constexpr int kCheckpointWeight = 2500;

  std::vector<CarPos> listOfCars;
  std::vector<std::string> rankString{"st", "nd", "rd", "th", "th", "th", "th", "th"};
  static Ref<PositionManager> instance;

  // Enters a racer in the standings, in the order of set-up.
  void AddRacer(VehicleInfo* racer);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Progress of one entry from its copied counts.
  static float Progress(int lapNo, int triggerCount, float distanceToNextTrigger);

 private:
  std::vector<std::string> labels_;  // "1st", "2nd", ... built once per slot, reused every frame
  int labelsTexts_ = -1;             // the text catalogue's generation labels_ were built in
};

}  // namespace wl
