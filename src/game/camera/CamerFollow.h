// A camera that follows a target transform: a smooth chase behind it that turns with its
// direction of travel, a free orbit around it steered by pointer drags and the scroll wheel, or
// no movement at all. Its key (and CameraButtonClicked) cycles between the chase and the orbit.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace wl {

struct CameraOrbitSettings {
  WL_STRUCT(CameraOrbitSettings)
  float distance = 10.0f;
  float horizontalSpeed = 5.0f;
  float verticalSpeed = 2.5f;
  float distanceSpeed = 10.0f;
  float minVerticalAngle = -20.0f;
  float maxVerticalAngle = 80.0f;
  float minDistance = 5.0f;
  float maxDistance = 50.0f;
  float orbitDamping = 4.0f;
  float distanceDamping = 4.0f;
};

struct CameraSmoothFollowSettings {
  WL_STRUCT(CameraSmoothFollowSettings)
  float distance = 10.0f;
  float height = 5.0f;
  float viewHeightRatio = 0.5f;
  float heightDamping = 2.0f;
  float rotationDamping = 3.0f;
  float velocityDamping = 5.0f;
};

class CamerFollow : public Behaviour {
 public:
  WL_COMPONENT(CamerFollow, Behaviour)
  enum class Mode : int { Fixed = 0, SmoothFollow = 1, MouseOrbit = 2 };

  Mode mode = Mode::SmoothFollow;
  Ref<Transform> target;
  KeyCode changeCameraKey = KeyCode::C;
  CameraOrbitSettings orbitSettings;
  CameraSmoothFollowSettings smoothFollowSettings;
  Mode m_prevMode = Mode::SmoothFollow;
  Vector3 m_smoothLastPos;
  Vector3 m_smoothVelocity;
  float m_smoothTargetAngle = 0.0f;
  float m_orbitX = 0.0f, m_orbitY = 0.0f;
  float m_orbitDistance = 0.0f;

  // From MouseOrbit to SmoothFollow, from any other mode to the next.
  static Mode Next(Mode m);
  void CameraButtonClicked();
  void ResetCamera();

  void OnEnable() override;
  void LateUpdate() override;

 private:
  void ResetSmoothFollow();
  void SmoothFollowStep(float dt);
  void OrbitStep(float dt);
};

}  // namespace wl
