/*
 * Gives the water material a mirrored view of the scene. LateUpdate sets the shader's detail level
 * and opacity, then, if reflection is on, makes the texture and second camera when needed, copies
 * the viewer's settings to that camera and mirrors its view in the water plane. It ends by handing
 * the material the texture and a matrix for looking it up. OnDisable drops the texture and camera,
 * and the next LateUpdate with reflection on makes them again.
 */
#include "game/rendering/water/MirrorReflection.h"

#include <string>

#include "game/rendering/water/ReflectionCameraControl.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(MirrorReflection) {
  WL_FIELD(m_TextureSize);
  WL_FIELD(m_ClipPlaneOffset);
  WL_FIELD(m_ReflectLayers);
  WL_RUNTIME(m_ReflectionCamera);
  WL_FIELD(oceanMaterial);
  WL_FIELD(cam);
  WL_FIELD(enableMirrorReflection);
  WL_FIELD(alpha);
}

Ref<RenderTexture> MirrorReflection::m_ReflectionTexture;
Ref<MirrorReflection> MirrorReflection::_instance;

MirrorReflection* MirrorReflection::instance() {
  if (!_instance) _instance = FindObjectOfType<MirrorReflection>();
  return _instance.get();
}

// Gives 200 or 250 with reflection and 100 or 150 without, the higher one when a is below 1. The
// shader can only use variants whose level is no greater.
int MirrorReflection::LevelOfDetail(bool reflect, float a) { return (reflect ? 200 : 100) + (a < 1.0f ? 50 : 0); }

void MirrorReflection::Awake() {
  if (oceanMaterial) return;
  if (auto* r = GetComponent<Renderer>()) oceanMaterial = r->sharedMaterial;
}

void MirrorReflection::LateUpdate() {
  alpha = Mathf::Clamp01(alpha);
  Material* ocean = oceanMaterial.get();
  if (ocean) {
    // Set before the early return below, so switching reflection off still lowers the level. The
    // limit belongs to the shader, so it reaches other materials that use it.
    ocean->shader()->maximumLOD = LevelOfDetail(enableMirrorReflection, alpha);
    ocean->SetFloat("_Alpha", alpha);
  }
  if (!enableMirrorReflection) return;
  // A viewer switched off (a menu changing cameras) gives way to the main camera of the moment.
  Camera* viewer = cam.get();
  if (!viewer || !viewer->isActiveAndEnabled())
    if (Camera* main = Camera::main()) cam = viewer = main;
  if (!ocean || !viewer) return;

  Camera* r = CreateMirrorObjects(viewer);
  if (!r) return;
  Transform* water = transform();
  const Vector3 p = water->position(), n = water->up();
  CopyCameraModes(viewer, r);

  // The offset lifts the mirror plane along the normal. For level water at height 2 and an offset
  // of 0.07, d is -2.07, and a viewer at height 5 is mirrored to -0.86.
  const float d = -Vector3::Dot(n, p) - m_ClipPlaneOffset;
  const Vector4 plane{n.x, n.y, n.z, d};
  const Matrix4x4 reflection = RenderMath::ReflectionMatrix(plane);
  Transform* viewerT = viewer->transform();
  const Vector3 oldPos = viewerT->position();
  const Vector3 newPos = reflection.MultiplyPoint(oldPos);
  const Matrix4x4 viewerView = viewer->worldToCameraMatrix();
  // Multiplied in this order, a world point is mirrored first and then seen through the viewer's
  // own view.
  const Matrix4x4 view = viewerView * reflection;
  r->SetWorldToCameraMatrix(view);
  // The water plane, in the mirror camera's space, becomes its near plane, so things below the
  // surface do not show in the reflection.
  const Vector4 clip = RenderMath::CameraSpacePlane(view, p, n, 1.0f, m_ClipPlaneOffset);
  const Matrix4x4 projection = viewer->projectionMatrix();
  r->SetProjectionMatrix(RenderMath::ObliqueProjection(projection, clip));
  // The water layer is taken out even when m_ReflectLayers includes it, so surfaces on it are not
  // drawn into the reflection.
  r->cullingMask = m_ReflectLayers & ~(1 << kWaterLayer);

  Transform* rt = r->transform();
  rt->SetPosition(newPos);
  const Vector3 e = viewerT->eulerAngles();
  rt->SetEulerAngles({0.0f, e.y, e.z});
  rt->SetPosition(oldPos);

  ocean->SetTexture("_ReflectionTex", m_ReflectionTexture.get());
  const Vector3 s = water->lossyScale();
  // Moves clip coordinates from -1 to 1 into the texture's range of 0 to 1.
  const Matrix4x4 bias = Matrix4x4::TRS({0.5f, 0.5f, 0.5f}, Quaternion::identity(), {0.5f, 0.5f, 0.5f});
  // This uses the viewer's plain projection, not the slanted one, because it looks up where the
  // viewer sees the point. The inverse scale cancels the water object's own, which must not be
  // zero on any axis.
  ocean->SetMatrix("_ProjMatrix",
                   bias * projection * viewerView * Matrix4x4::Scale({1.0f / s.x, 1.0f / s.y, 1.0f / s.z}));
}

void MirrorReflection::OnDisable() {
  if (RenderTexture* t = m_ReflectionTexture.get()) {
    RenderTexture::Destroy(t);
    m_ReflectionTexture = nullptr;
  }
  if (Camera* r = m_ReflectionCamera.get()) {
    // Out of every pass from now on; the object itself goes at the end of the frame.
    r->SetEnabled(false);
    Destroy(r->gameObject());
  }
  m_ReflectionCamera = nullptr;
}

Camera* MirrorReflection::CreateMirrorObjects(Camera* viewer) {
  // The size is read only when the texture is made; a later change takes effect after the
  // component is disabled and enabled again.
  if (!m_ReflectionTexture) {
    const int size = m_TextureSize > 0 ? m_TextureSize : 512;
    RenderTexture* t = RenderTexture::Create(size, size, 16);
    t->SetName("__MirrorReflection" + std::to_string(gameObject()->GetInstanceID()));
    t->isPowerOfTwo = true;
    t->dontSave = true;
    m_ReflectionTexture = t;
  }
  Camera* r = m_ReflectionCamera.get();
  if (!r) {
    GameObject* go = GameObject::Create("Mirror Refl Camera id" + std::to_string(gameObject()->GetInstanceID()) +
                                        " for " + std::to_string(viewer->gameObject()->GetInstanceID()));
    r = go->AddComponent<Camera>();
    go->AddComponent<Skybox>();
    go->AddComponent<ReflectionCameraControl>();
    m_ReflectionCamera = r;
  }
  // A lower depth draws this camera before the viewer, so the reflection is ready when the water
  // is drawn.
  r->depth = viewer->depth - 1;
  r->fieldOfView = viewer->fieldOfView;
  r->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
  return r;
}

void MirrorReflection::CopyCameraModes(const Camera* src, Camera* dest) const {
  if (!dest) return;
  dest->clearFlags = src->clearFlags;
  dest->backgroundColor = src->backgroundColor;
  // Without a sky material of its own on the viewer, the mirror's Skybox is switched off, so that
  // it does not keep one copied earlier.
  if (src->clearFlags == CameraClearFlags::Skybox) {
    const Skybox* sky = src->GetComponent<Skybox>();
    Skybox* mySky = dest->GetComponent<Skybox>();
    if (mySky) {
      if (!sky || !sky->material) {
        mySky->SetEnabled(false);
      } else {
        mySky->SetEnabled(true);
        mySky->material = sky->material;
      }
    }
  }
  dest->farClipPlane = src->farClipPlane;
  dest->nearClipPlane = src->nearClipPlane;
  dest->orthographic = src->orthographic;
  dest->fieldOfView = src->fieldOfView;
  dest->SetAspect(src->aspect());
  dest->orthographicSize = src->orthographicSize;
}

}  // namespace wl
