// The race's own camera movers (the vehicle camera, its follow and free-ride rigs, the camera
// controller) stopped while something else moves the main camera (photo mode, the replay
// theatre), and given back as they were.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class GameManager;

class RaceCameraHold {
 public:
  void Take(GameManager& gm);
  void Give();

 private:
  static constexpr int kMovers = 4;
  Ref<Behaviour> movers_[kMovers];
  bool were_[kMovers] = {};
  int count_ = 0;
};

}  // namespace wl
