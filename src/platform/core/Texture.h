// A 2D image asset shared by the renderer and the UI. The render backend uploads it and fills
// nativeHandle (an OpenGL texture name); headless runs keep only the pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Scene.h"

namespace wl {

class Texture : public Asset {
 public:
  static const char* AssetTypeName() { return "Texture"; }
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, row 0 at the top; empty for GPU-only textures
  uint64_t nativeHandle = 0;  // set by the render backend once uploaded
  uint32_t version = 1;       // bump after changing rgba so the backend re-uploads
  bool isRenderTexture = false;

  // Set by the render backend: uploads (if needed) and returns the handle to draw with.
  static uint64_t (*uploader)(Texture&);
  uint64_t Handle() { return uploader ? uploader(*this) : nativeHandle; }
};

inline uint64_t (*Texture::uploader)(Texture&) = nullptr;

}  // namespace wl
