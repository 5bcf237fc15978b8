// Cameras, the skybox component, the directional light and the scene-wide render settings.
// Matrices follow the engine convention: column vectors, a view matrix mapping world to camera
// space with the camera looking along -z, and an OpenGL clip space (depth -1 .. 1).
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"

namespace wl {

enum class CameraClearFlags : int { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
 public:
  WL_COMPONENT(Camera, Behaviour)
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  int cullingMask = -1;  // bit n set: layer n is drawn
  float depth = 0.0f;    // render order: lower first
  bool orthographic = false;
  float orthographicSize = 5.0f;     // half height in world units
  Vector4 rect{0, 0, 1, 1};          // viewport (x, y, width, height) as fractions of the target
  Ref<RenderTexture> targetTexture;  // none: the screen

  // Width over height: set explicitly, else from the target (or the screen) and the rect.
  float aspect() const;
  void SetAspect(float a);
  void ResetAspect();

  // The transform's view unless an explicit one is set.
  Matrix4x4 worldToCameraMatrix() const;
  void SetWorldToCameraMatrix(const Matrix4x4& m);
  void ResetWorldToCameraMatrix();
  bool hasExplicitView() const { return explicitView_; }
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

  // Perspective or orthographic from the settings unless an explicit one is set.
  Matrix4x4 projectionMatrix() const;
  void SetProjectionMatrix(const Matrix4x4& m);
  void ResetProjectionMatrix();
  bool hasExplicitProjection() const { return explicitProjection_; }
  // Projection with its near plane replaced by a camera-space clip plane (oblique clipping).
  Matrix4x4 CalculateObliqueMatrix(const Vector4& clipPlaneCameraSpace) const;

  // Viewport in pixels of the current target (x, y from the bottom-left, width, height).
  int pixelWidth() const;
  int pixelHeight() const;
  // Screen points are pixels from the bottom-left with z the distance in front of the camera.
  Vector3 WorldToScreenPoint(const Vector3& p) const;
  Vector3 WorldToViewportPoint(const Vector3& p) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;

  // The first enabled camera tagged "MainCamera", or none.
  static Camera* main();
  // Enabled cameras on active objects, in the order they were enabled.
  static const std::vector<Camera*>& allCameras();

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

 private:
  void Unregister();
  bool explicitView_ = false, explicitProjection_ = false, explicitAspect_ = false;
  Matrix4x4 view_, projection_;
  float aspect_ = 1.0f;
  bool registered_ = false;
};

// Matrix helpers of planar reflections (plane = (n.x, n.y, n.z, d) with dot(n, p) + d = 0 on it).
namespace RenderMath {
// The reflection about a plane.
Matrix4x4 ReflectionMatrix(const Vector4& plane);
// A world plane through p with normal n, lifted by offset along n, in the camera space of the
// view matrix; side (+1 or -1) picks which side faces the camera.
Vector4 CameraSpacePlane(const Matrix4x4& view, const Vector3& p, const Vector3& n, float side, float offset);
// Oblique near-plane clipping (Lengyel): the projection with its near plane replaced by the
// camera-space plane c.
Matrix4x4 ObliqueProjection(const Matrix4x4& projection, const Vector4& c);
}  // namespace RenderMath

// A camera's own sky: used instead of the scene's when it clears to the skybox.
class Skybox : public Behaviour {
 public:
  WL_COMPONENT(Skybox, Behaviour)
  Ref<Material> material;
};

enum class LightType : int { Spot = 0, Directional = 1, Point = 2 };

// The lit shader uses the first enabled directional light.
class Light : public Behaviour {
 public:
  WL_COMPONENT(Light, Behaviour)
  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1.0f;

  static const std::vector<Light*>& all();
  // The first enabled directional light, or none.
  static Light* sun();
  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;

 private:
  void Unregister();
  bool registered_ = false;
};

enum class FogMode : int { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

// Scene-wide lighting and fog, reset when the engine starts.
struct RenderSettings {
  static Color ambientLight;
  static bool fog;
  static FogMode fogMode;
  static Color fogColor;
  static float fogDensity;
  static float fogStartDistance;
  static float fogEndDistance;
  static Ref<Material> skybox;
  static void Reset();
};

// Puts a scene's lighting and fog into RenderSettings when it wakes.
class SceneLighting : public Behaviour {
 public:
  WL_COMPONENT(SceneLighting, Behaviour)
  Color ambientLight{0.4f, 0.42f, 0.48f, 1};
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.6f, 0.7f, 0.8f, 1};
  float fogDensity = 0.01f;
  float fogStartDistance = 50.0f;
  float fogEndDistance = 400.0f;
  Ref<Material> skybox;
  void Awake() override;
};

// The global culling-winding switch: true draws back faces and culls front faces (mirrored views).
struct GL {
  static bool invertCulling;
};

}  // namespace wl
