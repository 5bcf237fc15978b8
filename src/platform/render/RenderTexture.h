// Textures that cameras render into. The GPU backend makes the framebuffer on first use; the
// null backend keeps only the description.
#pragma once

#include "platform/core/Texture.h"

namespace wl {

class RenderTexture : public Texture {
 public:
  static const char* AssetTypeName() { return "RenderTexture"; }
  RenderTexture(int width, int height, int depthBits);
  ~RenderTexture() override;

  // A render texture made at run time. The render module owns it until Destroy or the end of
  // the run; a Ref to it tests absent afterwards.
  static RenderTexture* Create(int width, int height, int depthBits = 24);
  // Frees it at once (GPU side included).
  static void Destroy(RenderTexture* rt);
  static void DestroyAll();
  static int liveCount();

  int depth = 24;             // depth buffer bits: 0, 16 or 24
  bool isPowerOfTwo = false;  // a hint only
  bool dontSave = false;      // never written with a scene

  // Set by the GPU backend so a destroyed texture frees its framebuffer.
  static void (*onDestroyed)(RenderTexture*);
};

}  // namespace wl
