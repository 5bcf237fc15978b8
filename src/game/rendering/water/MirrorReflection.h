// The water's planar reflection: after every frame's updates it mirrors the viewing camera in the
// water plane with a hidden camera that renders (with an oblique near plane on the water) into a
// square texture shared by every water surface, and hands the ocean material that texture, the
// matrix projecting world positions into it, and the water's opacity. It also picks the ocean
// shader's level of detail: 200 with reflection, 100 without, 50 more when translucent.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"

namespace wl {

class MirrorReflection : public Behaviour {
 public:
  WL_COMPONENT(MirrorReflection, Behaviour)
  int m_TextureSize = 512;                        // pixels a side, fixed when the shared texture is made
  float m_ClipPlaneOffset = 0.1f;                 // the mirror and clip planes are lifted this far along the up vector
  int m_ReflectLayers = -1;                       // layers the reflection may show; layer 4 (the water) never
  Ref<Camera> m_ReflectionCamera;                 // the hidden camera, made on the first reflecting frame
  static Ref<RenderTexture> m_ReflectionTexture;  // one for every water surface
  Ref<Material> oceanMaterial;                    // else the shared material of the renderer on this object
  Ref<Camera> cam;                                // the camera being mirrored; else the scene's main camera
  bool enableMirrorReflection = true;
  float alpha = 1.0f;  // water opacity, kept within 0..1

  static constexpr int kWaterLayer = 4;

  // The component in the loaded scene (cached; searched again once the cached one is gone).
  static MirrorReflection* instance();

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

  // The shader level of detail for the two switches: 100/150 without, 200/250 with reflection.
  static int LevelOfDetail(bool reflect, float alpha);

 private:
  static Ref<MirrorReflection> _instance;
  Camera* CreateMirrorObjects(Camera* viewer);
  void CopyCameraModes(const Camera* src, Camera* dest) const;
};

}  // namespace wl
