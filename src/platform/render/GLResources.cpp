// GPU copies of meshes, textures and render targets: made on first use, made again when their
// source changes, freed when it goes.
#include <algorithm>
#include <vector>

#include "platform/core/Application.h"
#include "platform/render/internal/GLBackendInternal.h"

namespace wl {

using gl_detail::Byte;
using gl_detail::DescribeVertices;
using gl_detail::gActive;

// Without an active backend nothing can be uploaded, so the handle already stored in the texture
// is returned unchanged.
uint64_t GLBackend::Uploader(Texture& t) { return gActive ? gActive->TextureName(t) : t.nativeHandle; }

// A mesh that was never uploaded has no entry, and without an active backend there is no table to
// search; both cases do nothing.
void GLBackend::OnMeshDestroyed(Mesh* m) {
  if (!gActive) return;
  auto it = gActive->meshes_.find(m);
  if (it == gActive->meshes_.end()) return;
  glDeleteVertexArrays(1, &it->second.vao);
  glDeleteBuffers(1, &it->second.vbo);
  glDeleteBuffers(1, &it->second.ibo);
  // The table is keyed by address, so the entry must go with the mesh. A later mesh at the same
  // address with an equal version would otherwise pass UploadMesh's check and be drawn from
  // deleted buffers.
  gActive->meshes_.erase(it);
}

void GLBackend::OnTargetDestroyed(RenderTexture* rt) {
  if (!gActive) return;
  auto it = gActive->targets_.find(rt);
  if (it == gActive->targets_.end()) return;
  // The entry holds plain GL names, so erasing it alone would leak the framebuffer and its
  // attachments.
  gActive->FreeTarget(it->second);
  gActive->targets_.erase(it);
}

// Returns the GL name to sample for a texture, uploading first if needed. Render textures go
// through TargetOf, which may rebuild the target, so their handle is refreshed on each call. Other
// textures are cached by address and uploaded again when their version changes.
uint32_t GLBackend::TextureName(Texture& t) {
  if (t.isRenderTexture) {
    TargetGPU* g = TargetOf(static_cast<RenderTexture&>(t));
    t.nativeHandle = g->color;
    return g->color;
  }
  // A first use creates an entry with name 0, which fails the check below and goes on to the
  // upload.
  TextureGPU& g = textures_[&t];
  // All three conditions matter: a GL name exists, the entry belongs to this very object and not
  // an earlier one at its address, and the pixels have not changed since the upload.
  if (g.name && g.alive.get() == &t && g.version == t.version) return g.name;
  if (g.name && g.alive.get() != &t) {
    // A new texture at the address of one that is gone.
    glDeleteTextures(1, &g.name);
    g.name = 0;
  }
  if (!g.name) glGenTextures(1, &g.name);
  g.alive = &t;
  g.version = t.version;
  // Uploads happen in the middle of material set-up: leave the unit's binding as it was.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, g.name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Four bytes a pixel: a 256x128 texture needs at least 131072. The product is taken in size_t so
  // that large sides do not overflow int.
  bool ok = t.width > 0 && t.height > 0 && t.rgba.size() >= static_cast<size_t>(t.width) * t.height * 4;
  if (!ok && !t.rgba.empty())
    Debug::LogError("texture " + t.name() + ": " + std::to_string(t.rgba.size()) + " bytes do not fill " +
                    std::to_string(t.width) + "x" + std::to_string(t.height));
  static const uint8_t kMagenta[4] = {255, 0, 255, 255};
  // A texture without usable pixels becomes a single magenta pixel, so drawing goes on and the gap
  // is easy to see.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ok ? t.width : 1, ok ? t.height : 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               ok ? t.rgba.data() : kMagenta);
  // Tiny solid textures need no filtering; pictures get mipmaps, sampled from the nearest level
  // (half the cost of blending two levels on the software rasteriser).
  const bool solid = t.width <= 4 && t.height <= 4;
  if (!solid) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, solid ? GL_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, solid ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  t.nativeHandle = g.name;
  ++uploads_;
  return g.name;
}

// Frees the GL names of textures that no longer exist. BeginFrame runs this every 300 frames, so a
// dead texture's memory can linger that long unless TextureName meets its address again first.
void GLBackend::SweepTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (!it->second.alive) {
      glDeleteTextures(1, &it->second.name);
      // erase returns the next entry; advancing the erased iterator would be invalid.
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Returns the GPU copy of a mesh, rebuilding its buffers when the version differs from the one
// last uploaded. The GL names are made once and kept across uploads; only their contents are
// replaced.
const GLBackend::MeshGPU* GLBackend::UploadMesh(const Mesh& m) {
  MeshGPU& g = meshes_[&m];
  if (g.vao && g.version == m.version) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  using V = MeshVertex;
  std::vector<V> verts(m.vertices.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    V& v = verts[i];
    v.p[0] = m.vertices[i].x, v.p[1] = m.vertices[i].y, v.p[2] = m.vertices[i].z;
    // Attribute arrays may be shorter than the vertex array. The missing entries become an up
    // normal, a zero uv and white, so every vertex is fully defined.
    Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::up();
    v.n[0] = n.x, v.n[1] = n.y, v.n[2] = n.z;
    Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2{};
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    Color c = i < m.colors.size() ? m.colors[i] : Color::white();
    v.c[0] = Byte(c.r), v.c[1] = Byte(c.g), v.c[2] = Byte(c.b), v.c[3] = Byte(c.a);
  }
  // Indices past the vertex array would read outside the buffer: drop such triangles.
  std::vector<uint32_t> idx;
  idx.reserve(m.triangles.size());
  // Testing t + 2 skips one or two leftover indices at the end and stays correct for an empty
  // list, where a subtraction from the unsigned size would wrap.
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
    if (m.triangles[t] < verts.size() && m.triangles[t + 1] < verts.size() && m.triangles[t + 2] < verts.size())
      idx.insert(idx.end(), {m.triangles[t], m.triangles[t + 1], m.triangles[t + 2]});
  // Leftover indices are not counted as dropped triangles: with 7 indices the expected count is 7
  // - 1 = 6, so an error is logged only if fewer than 6 were kept.
  if (idx.size() != m.triangles.size() - m.triangles.size() % 3)
    Debug::LogError("mesh " + m.name() + ": triangles name vertices it does not have; they are left out");
  // The vertex array goes first because it records the index buffer binding made below. It is
  // unbound at the end so that later buffer bindings cannot alter it.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  DescribeVertices<V>();
  glBindVertexArray(0);
  g.indexCount = static_cast<int>(idx.size());
  g.version = m.version;
  return &g;
}

// Makes the framebuffer match the requested size, and returns at once when it already does. A new
// size frees the old objects and starts again, so the earlier contents and GL names are lost.
void GLBackend::EnsureTarget(TargetGPU& t, int width, int height, int depthBits) {
  // Clamped before the comparison: a 0x0 request is stored as 1x1 and matches on the next call
  // instead of being rebuilt each time.
  width = std::max(1, width);
  height = std::max(1, height);
  if (t.fbo && t.width == width && t.height == height) return;
  // Targets are made lazily, possibly while another one is bound: restore the bindings after.
  GLint boundFbo = 0, boundTex = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFbo);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTex);
  // This also zeroes the depth name, so a target made without depth does not keep a stale one.
  FreeTarget(t);
  t.width = width;
  t.height = height;
  glGenFramebuffers(1, &t.fbo);
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  // A null pointer allocates storage only; the contents are undefined until something clears or
  // draws.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  // Zero or fewer bits means no depth attachment. Up to 16 gives a 16-bit buffer, and anything
  // above, such as 24 or 32, gives 24 bits.
  if (depthBits > 0) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, width,
                          height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Debug::LogError("a render target of " + std::to_string(width) + "x" + std::to_string(height) + " is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFbo));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTex));
}

// Deletes whatever the target owns and resets it to the empty state, so a second call does nothing
// and EnsureTarget sees it as not yet made.
void GLBackend::FreeTarget(TargetGPU& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteTextures(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = TargetGPU{};
}

// Creates the entry on first use and checks the size on each call, so a render texture whose width
// or height was changed gets a new target the next time it is asked for.
GLBackend::TargetGPU* GLBackend::TargetOf(RenderTexture& rt) {
  TargetGPU& g = targets_[&rt];
  EnsureTarget(g, rt.width, rt.height, rt.depth);
  return &g;
}

}  // namespace wl
