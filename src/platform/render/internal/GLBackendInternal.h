// What the OpenGL backend's files share, and nothing outside them includes: a compiled program's
// record, the mesh vertex layout, and the backend that texture and mesh hooks report to.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/GLBackend.h"

namespace wl {

struct GLBackend::Program {
  GLuint id = 0;
  GLint model = -1, viewProj = -1, normalMatrix = -1, cameraPos = -1, lightDir = -1, lightColor = -1, ambient = -1,
        fogColor = -1, fogParams = -1, mainTexFlip = -1, time = -1;
  struct MatUniform {
    int prop;
    GLint loc;
    MaterialPropertyType type;
    Vector4 vec;  // default
    float f;      // default
    int unit = -1;
    GLint st = -1;           // <name>_ST for textures
    int defaultTexture = 0;  // 0 white, 1 black
    bool mainTex = false;
  };
  std::vector<MatUniform> uniforms;
  bool transparentCapable = false;
  // What the program already holds: the material revision of its material uniforms, the pass of
  // its per-pass uniforms and the main texture's flip.
  uint64_t materialRevision = 0;
  uint32_t pass = 0;
  float flip = -1;
};

namespace gl_detail {

// The started backend: texture uploads and mesh and render-texture destruction go to it.
extern GLBackend* gActive;

// A colour channel in [0, 1] as a byte, rounded.
inline uint8_t Byte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

// The mesh vertex layout, for the vertex array bound now (single meshes and static batches alike).
template <class V>
void DescribeVertices() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, p)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, n)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, c)));
}

}  // namespace gl_detail

}  // namespace wl
