/*
 * Holds the view and projection maths of cameras, the lists of enabled cameras and lights, and the
 * global lighting and fog values. Enabling a component puts it into its list, and disabling or
 * destroying it takes it out, so the lookups for the main camera and the sun walk these lists in
 * enabling order. A world point goes through the view matrix, then the projection, then the
 * viewport rectangle to become a screen point, and the inverse conversions run that chain
 * backwards. Explicit view, projection and aspect values override the computed ones until they are
 * reset.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/Time.h"

namespace wl {

bool GL::invertCulling = false;

namespace {
// A function-local static is built on first use, so the list exists whenever a camera registers,
// whatever order static objects start in. It holds plain pointers, which is why a camera must
// leave it before it dies.
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> v;
  return v;
}
std::vector<Light*>& Lights() {
  static std::vector<Light*> v;
  return v;
}
}  // namespace

// ---- Camera ------------------------------------------------------------------------------------

WL_REGISTER(Camera) {
  WL_FIELD(fieldOfView);
  WL_FIELD(nearClipPlane);
  WL_FIELD(farClipPlane);
  WL_FIELD(clearFlags);
  WL_FIELD(backgroundColor);
  WL_FIELD(cullingMask);
  WL_FIELD(depth);
  WL_FIELD(orthographic);
  WL_FIELD(orthographicSize);
  WL_FIELD(rect);
  WL_FIELD(targetTexture);
}

void Camera::OnEnable() {
  if (registered_) return;
  registered_ = true;
  Cameras().push_back(this);
}

void Camera::OnDisable() { Unregister(); }
Camera::~Camera() { Unregister(); }

// Runs from both OnDisable and the destructor; the flag turns the second call into a no-op.
void Camera::Unregister() {
  if (!registered_) return;
  registered_ = false;
  // Order matters (ties in depth render in enabling order), so no swap-remove.
  std::erase(Cameras(), this);
}

const std::vector<Camera*>& Camera::allCameras() { return Cameras(); }

Camera* Camera::main() {
  for (Camera* c : Cameras())
    if (c->gameObject()->CompareTag("MainCamera") && c->isActiveAndEnabled()) return c;
  return nullptr;
}

float Camera::aspect() const {
  if (explicitAspect_) return aspect_;
  // Both sizes already include the rect, so a 1920x1080 target with a rect 0.5 wide gives 960 /
  // 1080, about 0.89.
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  return h > 0 ? w / h : 1.0f;
}
void Camera::SetAspect(float a) {
  aspect_ = a;
  explicitAspect_ = true;
}
void Camera::ResetAspect() { explicitAspect_ = false; }

// Rounds to the nearest pixel and never goes below 1, so an empty rect cannot make the screen
// conversions divide by zero.
int Camera::pixelWidth() const {
  RenderTexture* t = targetTexture.get();
  int w = t ? t->width : Screen::width;
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * rect.z)));
}
int Camera::pixelHeight() const {
  RenderTexture* t = targetTexture.get();
  int h = t ? t->height : Screen::height;
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * rect.w)));
}

// The product applies right to left: move the camera to the origin, undo its rotation, then flip
// z. The transform's scale plays no part.
Matrix4x4 Camera::worldToCameraMatrix() const {
  if (explicitView_) return view_;
  const Transform* t = transform();
  // Camera space looks along -z, so the world's forward (+z) is flipped.
  return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Rotate(Quaternion::Inverse(t->rotation())) *
         Matrix4x4::Translate(-t->position());
}
void Camera::SetWorldToCameraMatrix(const Matrix4x4& m) {
  view_ = m;
  explicitView_ = true;
}
void Camera::ResetWorldToCameraMatrix() { explicitView_ = false; }

Matrix4x4 Camera::projectionMatrix() const {
  if (explicitProjection_) return projection_;
  float a = aspect();
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}
void Camera::SetProjectionMatrix(const Matrix4x4& m) {
  projection_ = m;
  explicitProjection_ = true;
}
void Camera::ResetProjectionMatrix() { explicitProjection_ = false; }

Matrix4x4 Camera::CalculateObliqueMatrix(const Vector4& c) const {
  return RenderMath::ObliqueProjection(projectionMatrix(), c);
}

// Maps clip -1 .. 1 to viewport 0 .. 1, so a point on the view axis of a symmetric projection
// lands at 0.5, 0.5. The returned z is the distance in front of the camera, negative behind it,
// and callers need it to reject points behind. A zero w is replaced by a tiny value to avoid
// dividing by zero.
Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
  Matrix4x4 v = worldToCameraMatrix();
  Vector4 vp = v * Vector4(p, 1.0f);
  Vector4 clip = projectionMatrix() * vp;
  float w = clip.w != 0 ? clip.w : 1e-6f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -vp.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const {
  Vector3 v = WorldToViewportPoint(p);
  RenderTexture* t = targetTexture.get();
  float W = static_cast<float>(t ? t->width : Screen::width), H = static_cast<float>(t ? t->height : Screen::height);
  return {rect.x * W + v.x * pixelWidth(), rect.y * H + v.y * pixelHeight(), v.z};
}

// Finds the depth the projection gives at distance vp.z, then takes the full clip point back
// through the inverse. Only the z and constant terms of the depth rows are used, so the
// projection's depth must not depend on x or y.
Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
  Matrix4x4 P = projectionMatrix();
  // Clip z and w of a camera-space point at distance d (z = -d), from P's last two rows.
  float zc = -vp.z;
  float clipZ = P.at(2, 2) * zc + P.at(2, 3);
  float clipW = P.at(3, 2) * zc + P.at(3, 3);
  float ndcZ = clipW != 0 ? clipZ / clipW : 0.0f;
  Vector4 ndc{vp.x * 2.0f - 1.0f, vp.y * 2.0f - 1.0f, ndcZ, 1.0f};
  Vector4 view = P.inverse() * ndc;
  if (view.w != 0) view = view * (1.0f / view.w);
  return cameraToWorldMatrix().MultiplyPoint3x4({view.x, view.y, view.z});
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
  RenderTexture* t = targetTexture.get();
  float W = static_cast<float>(t ? t->width : Screen::width), H = static_cast<float>(t ? t->height : Screen::height);
  return ViewportToWorldPoint({(s.x - rect.x * W) / pixelWidth(), (s.y - rect.y * H) / pixelHeight(), s.z});
}

// ---- Reflection helpers ------------------------------------------------------------------------

namespace RenderMath {

// The normal must have unit length. For the plane y = 2, that is (0, 1, 0, -2), the y row becomes
// -y + 4, so a point at y = 5 lands at -1.
Matrix4x4 ReflectionMatrix(const Vector4& p) {
  Matrix4x4 m = Matrix4x4::identity();
  const float a = p.x, b = p.y, c = p.z, d = p.w;
  m.at(0, 0) = 1 - 2 * a * a;
  m.at(0, 1) = -2 * a * b;
  m.at(0, 2) = -2 * a * c;
  m.at(0, 3) = -2 * d * a;
  m.at(1, 0) = -2 * b * a;
  m.at(1, 1) = 1 - 2 * b * b;
  m.at(1, 2) = -2 * b * c;
  m.at(1, 3) = -2 * d * b;
  m.at(2, 0) = -2 * c * a;
  m.at(2, 1) = -2 * c * b;
  m.at(2, 2) = 1 - 2 * c * c;
  m.at(2, 3) = -2 * d * c;
  return m;
}

// The normal is made unit length again after the view transform, and w is chosen so that the
// lifted point gives zero in the plane equation.
Vector4 CameraSpacePlane(const Matrix4x4& view, const Vector3& p, const Vector3& n, float side, float offset) {
  Vector3 o = p + n * offset;
  Vector3 cp = view.MultiplyPoint3x4(o);
  Vector3 cn = view.MultiplyVector(n).normalized() * side;
  return {cn.x, cn.y, cn.z, -Vector3::Dot(cp, cn)};
}

// Takes the clip-space corner on the plane's side back to camera space as q and scales c by it.
// The third row becomes s minus the fourth, so clip z + w equals dot(s, point), which is zero on
// the plane: exactly the near-plane condition. Indices 2, 6, 10 and 14 are that row in
// column-major storage.
Matrix4x4 ObliqueProjection(const Matrix4x4& projection, const Vector4& c) {
  auto sgn = [](float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); };
  Matrix4x4 P = projection;
  Vector4 q = P.inverse() * Vector4(sgn(c.x), sgn(c.y), 1.0f, 1.0f);
  Vector4 s = c * (2.0f / Vector4::Dot(c, q));
  P[2] = s.x - P[3];
  P[6] = s.y - P[7];
  P[10] = s.z - P[11];
  P[14] = s.w - P[15];
  return P;
}

}  // namespace RenderMath

// ---- Skybox, light, settings -------------------------------------------------------------------

WL_REGISTER(Skybox) { WL_FIELD(material); }

WL_REGISTER(Light) {
  WL_FIELD(type);
  WL_FIELD(color);
  WL_FIELD(intensity);
}

void Light::OnEnable() {
  if (registered_) return;
  registered_ = true;
  Lights().push_back(this);
}
void Light::OnDisable() { Unregister(); }
Light::~Light() { Unregister(); }
void Light::Unregister() {
  if (!registered_) return;
  registered_ = false;
  std::erase(Lights(), this);
}
const std::vector<Light*>& Light::all() { return Lights(); }
Light* Light::sun() {
  for (Light* l : Lights())
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

Color RenderSettings::ambientLight{0.4f, 0.42f, 0.48f, 1};
bool RenderSettings::fog = false;
FogMode RenderSettings::fogMode = FogMode::Linear;
Color RenderSettings::fogColor{0.6f, 0.7f, 0.8f, 1};
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 50.0f;
float RenderSettings::fogEndDistance = 400.0f;
Ref<Material> RenderSettings::skybox;

// Repeats the initial values above; a changed default must be changed in both places.
void RenderSettings::Reset() {
  ambientLight = {0.4f, 0.42f, 0.48f, 1};
  fog = false;
  fogMode = FogMode::Linear;
  fogColor = {0.6f, 0.7f, 0.8f, 1};
  fogDensity = 0.01f;
  fogStartDistance = 50.0f;
  fogEndDistance = 400.0f;
  skybox.reset();
}

WL_REGISTER(SceneLighting) {
  WL_FIELD(ambientLight);
  WL_FIELD(fog);
  WL_FIELD(fogMode);
  WL_FIELD(fogColor);
  WL_FIELD(fogDensity);
  WL_FIELD(fogStartDistance);
  WL_FIELD(fogEndDistance);
  WL_FIELD(skybox);
}

// Copies the values once, on waking, and a component that wakes later overwrites an earlier one's.
// This code does not carry later edits of the fields over.
void SceneLighting::Awake() {
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::fog = fog;
  RenderSettings::fogMode = fogMode;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogDensity = fogDensity;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  RenderSettings::skybox = skybox;
}

}  // namespace wl
