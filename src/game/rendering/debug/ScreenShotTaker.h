// The screenshot tool: key A (or TakeScreenShot) saves "<ssNo>.png" in the data folder at twice
// the screen resolution and counts "ssNo" up in the store.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class ScreenShotTaker : public Behaviour {
 public:
  WL_COMPONENT(ScreenShotTaker, Behaviour)
  int ssNo = 0;  // number of the next screenshot

  void Start() override;
  void Update() override;
  void TakeScreenShot();

 private:
  void Capture();
};

}  // namespace wl
