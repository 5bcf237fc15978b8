// Small scenery animations placed on course and menu objects: a flipbook water texture, a texture
// that scrolls, boats cruising a closed route, balloons drifting between points, and spinning
// decorations. None is called by other game code.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Texture.h"
#include "platform/render/Material.h"

namespace wl {

// Flipbook water: steps through Textures (and the matching normal maps) fps times a second on
// the renderer's own material.
class WaterAnim2 : public Behaviour {
 public:
  WL_COMPONENT(WaterAnim2, Behaviour)
  std::vector<Ref<Texture>> Textures;
  std::vector<Ref<Texture>> NormalTextures;
  bool NormalMapOn = false;
  int fps = 8;
  int counter = 0;

  void Start() override;
  void Update() override;
  void FrameStep();
};

// Scrolls "_MainTex" of mat one texture width per second along u.
class ScrollUV : public Behaviour {
 public:
  WL_COMPONENT(ScrollUV, Behaviour)
  Ref<Material> mat;
  Vector2 offset{0, 0};

  void Update() override;
};

// A boat cruising a closed route: the children of waypoints, in order.
class Boats : public Behaviour {
 public:
  WL_COMPONENT(Boats, Behaviour)
  Ref<Transform> waypoints;
  Ref<Transform> currentWaypoint;
  int counter = 0;
  Quaternion lookRotation;
  float speed = 10.0f;

  void Start() override;
  void Update() override;
};

// A balloon drifting from one randomly chosen child of waypoints to the next.
class Balloons : public Behaviour {
 public:
  WL_COMPONENT(Balloons, Behaviour)
  Ref<Transform> waypoints;
  Ref<Transform> currentWaypoint;
  int speed = 50;

  void Start() override;
  void Update() override;
  void ChooseWaypoint();
};

// Spins every child but the last about its own axes (the last child is the stand they spin on).
class Rotator : public Behaviour {
 public:
  WL_COMPONENT(Rotator, Behaviour)
  std::vector<Ref<Transform>> objs;
  float xRot = 0, yRot = 0, zRot = 0;

  void Start() override;
  void Update() override;
  // Clears the static flag of every child and turns each child's box collider into a trigger.
  void DoThis();
};

}  // namespace wl
