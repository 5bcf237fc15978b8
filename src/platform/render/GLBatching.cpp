// Static batches: still opaque mesh renderers sharing a material and program, baked in world
// space into one buffer and drawn as the index ranges of their visible members.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/render/internal/GLBackendInternal.h"

namespace wl {

using gl_detail::Byte;
using gl_detail::DescribeVertices;

namespace {
// Frames a renderer must stay put before it is baked: things that stop only for a moment are not
// worth a rebuild.
constexpr uint16_t kStillFrames = 30;
constexpr size_t kBatchRoom = 64;  // members a batch has room for before it first grows
// Builds are numbered across backends, so a renderer's record never matches a later backend's.
uint32_t gBatchBuilds = 0;
}  // namespace

bool GLBackend::Batchable(const DrawItem& item) const {
  const Renderer* r = item.renderer;
  if (r->kind() != RendererKind::Mesh || r->stillFrames_ < kStillFrames) return false;
  const Mesh* mesh = static_cast<const MeshRenderer*>(r)->mesh();
  if (!mesh || mesh->triangles.size() < 3) return false;
  if (item.variant->transparent || item.queue >= 2500) return false;
  // The reflective water scales its projection by the model matrix, so it keeps its own draw.
  const ShaderProgram p = item.variant->program;
  return p == ShaderProgram::Lit || p == ShaderProgram::Unlit || p == ShaderProgram::WaterOpaque;
}

int GLBackend::BatchOf(const DrawItem& item) const {
  const Renderer* r = item.renderer;
  if (r->batch_ < 0 || static_cast<size_t>(r->batch_) >= batches_.size()) return -1;
  const Batch& b = batches_[static_cast<size_t>(r->batch_)];
  if (r->batchBuild_ != b.build || r->batchMember_ < 0 || static_cast<size_t>(r->batchMember_) >= b.members.size())
    return -1;
  if (item.material != b.material || item.variant->program != b.program || item.variant->transparent) return -1;
  const BatchMember& m = b.members[static_cast<size_t>(r->batchMember_)];
  const Mesh* mesh = static_cast<const MeshRenderer*>(r)->mesh();
  if (m.renderer.raw() != r || !mesh || mesh != m.mesh.get() || mesh->version != m.meshVersion) return -1;
  if (std::memcmp(&m.world, &r->localToWorld(), sizeof(Matrix4x4)) != 0) return -1;
  return r->batch_;
}

void GLBackend::DrawBatch(const CameraPass& pass, Batch& b, const DrawItem& item) {
  b.drawn = true;
  // Neighbouring members go out as one range.
  std::sort(b.ranges.begin(), b.ranges.end());
  b.counts.clear();
  b.offsets.clear();
  uint32_t start = 0, end = 0;
  for (size_t i = 0; i <= b.ranges.size(); ++i) {
    if (i < b.ranges.size() && i > 0 && b.ranges[i].first == end) {
      end += b.ranges[i].second;
      continue;
    }
    if (i > 0) {
      b.counts.push_back(static_cast<int>(end - start));
      b.offsets.push_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * sizeof(uint32_t)));
    }
    if (i < b.ranges.size()) start = b.ranges[i].first, end = start + b.ranges[i].second;
  }
  if (b.counts.empty()) return;
  Program& p = ProgramFor(b.program, *b.material);
  UseProgram(p, pass);
  static const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  glUniformMatrix4fv(p.model, 1, GL_FALSE, Matrix4x4::identity().m);
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, kIdentity3);
  SetupMaterial(p, *b.material, *item.renderer);
  SetCull(true);
  SetBlend(false, 0);
  SetDepthWrite(true);
  if (state_.vao != b.vao) {
    glBindVertexArray(b.vao);
    state_.vao = b.vao;
  }
  glMultiDrawElements(GL_TRIANGLES, b.counts.data(), GL_UNSIGNED_INT, b.offsets.data(),
                      static_cast<GLsizei>(b.counts.size()));
  ++meshDraws_;
}

void GLBackend::EndFrame() {
  ClearScreenIfPending();
  if (joining_.empty()) return;
  // One rebuild per batch that gains members; members seen by both passes come once.
  for (size_t i = 0; i < joining_.size(); ++i) {
    Renderer* r = joining_[i].get();
    if (!r) continue;
    Material* mat = r->drawMaterial();
    const ShaderProgram prog = mat->shader()->ActiveVariant().program;
    RebuildBatch(mat, prog);
    for (size_t j = i + 1; j < joining_.size(); ++j) {
      Renderer* o = joining_[j].get();
      if (o && o->drawMaterial() == mat && o->drawMaterial()->shader()->ActiveVariant().program == prog)
        joining_[j] = nullptr;
    }
  }
  joining_.clear();
}

void GLBackend::RebuildBatch(Material* material, ShaderProgram program) {
  size_t index = batches_.size();
  for (size_t i = 0; i < batches_.size(); ++i)
    if (batches_[i].material == material && batches_[i].program == program) index = i;
  if (index == batches_.size()) {
    for (size_t i = 0; i < batches_.size(); ++i)
      if (!batches_[i].material) index = i;  // a swept slot
    if (index == batches_.size()) batches_.emplace_back();
    Batch& b = batches_[index];
    b.material = material;
    b.program = program;
    b.members.clear();
    // Room for the members a course reveals one by one (the next checkpoint gate), so joining
    // mid-race does not grow the lists.
    b.members.reserve(kBatchRoom);
    b.ranges.reserve(kBatchRoom);
    b.counts.reserve(kBatchRoom);
    b.offsets.reserve(kBatchRoom);
  }
  Batch& b = batches_[index];
  // Members still where they were baked stay; the newly still ones join.
  scratchMembers_.clear();
  auto still = [&](Renderer* r) {
    if (!r || r->kind() != RendererKind::Mesh || !r->isActiveAndEnabled() || r->destroyRequested()) return false;
    return r->drawMaterial() == material && r->drawMaterial()->shader()->ActiveVariant().program == program;
  };
  for (const BatchMember& m : b.members) {
    Renderer* r = m.renderer.get();
    if (!still(r) || r->batch_ != static_cast<int>(index) || r->batchBuild_ != b.build) continue;
    const Mesh* mesh = static_cast<MeshRenderer*>(r)->mesh();
    if (!mesh || mesh != m.mesh.get() || mesh->version != m.meshVersion) continue;
    if (std::memcmp(&m.world, &r->localToWorld(), sizeof(Matrix4x4)) != 0) continue;
    scratchMembers_.push_back(m);
  }
  for (const Ref<Renderer>& ref : joining_) {
    Renderer* r = ref.get();
    if (!still(r) || r->stillFrames_ < kStillFrames) continue;
    bool dup = false;
    for (const BatchMember& m : scratchMembers_) dup = dup || m.renderer.raw() == r;
    if (dup) continue;
    Mesh* mesh = static_cast<MeshRenderer*>(r)->mesh();
    if (!mesh || mesh->triangles.empty()) continue;
    BatchMember m;
    m.renderer = r;
    m.mesh = mesh;
    m.meshVersion = mesh->version;
    m.world = r->localToWorld();
    scratchMembers_.push_back(m);
  }
  if (scratchMembers_.capacity() < b.members.capacity()) scratchMembers_.reserve(b.members.capacity());
  std::swap(b.members, scratchMembers_);
  b.build = ++gBatchBuilds;

  // Bake in world space: positions through the world matrix, normals through its inverse
  // transpose (the shader normalises them).
  using V = MeshVertex;
  std::vector<V>& verts = batchVerts_;
  std::vector<uint32_t>& idx = batchIndices_;
  verts.clear();
  idx.clear();
  size_t needVerts = 0, needIdx = 0;
  for (const BatchMember& m : b.members) {
    needVerts += m.mesh.get()->vertices.size();
    needIdx += m.mesh.get()->triangles.size();
  }
  // Twice what this bake needs, so the batches that grow by a gate at a time rarely reallocate.
  if (verts.capacity() < needVerts) verts.reserve(2 * needVerts);
  if (idx.capacity() < needIdx) idx.reserve(2 * needIdx);
  for (size_t k = 0; k < b.members.size(); ++k) {
    BatchMember& m = b.members[k];
    const Mesh& mesh = *m.mesh.get();
    const Matrix4x4& w = m.world;
    const Matrix4x4 nw = w.inverse().transpose();
    const uint32_t base = static_cast<uint32_t>(verts.size());
    const size_t nv = mesh.vertices.size();
    for (size_t i = 0; i < nv; ++i) {
      V v;
      Vector3 p = w.MultiplyPoint3x4(mesh.vertices[i]);
      Vector3 n = nw.MultiplyVector(i < mesh.normals.size() ? mesh.normals[i] : Vector3::up());
      Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
      Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
      v.p[0] = p.x, v.p[1] = p.y, v.p[2] = p.z;
      v.n[0] = n.x, v.n[1] = n.y, v.n[2] = n.z;
      v.uv[0] = uv.x, v.uv[1] = uv.y;
      v.c[0] = Byte(c.r), v.c[1] = Byte(c.g), v.c[2] = Byte(c.b), v.c[3] = Byte(c.a);
      verts.push_back(v);
    }
    m.firstIndex = static_cast<uint32_t>(idx.size());
    const std::vector<uint32_t>& t = mesh.triangles;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      if (t[i] < nv && t[i + 1] < nv && t[i + 2] < nv) {
        idx.push_back(base + t[i]);
        idx.push_back(base + t[i + 1]);
        idx.push_back(base + t[i + 2]);
      }
    m.indexCount = static_cast<uint32_t>(idx.size()) - m.firstIndex;
    Renderer* r = m.renderer.get();
    r->batch_ = static_cast<int>(index);
    r->batchMember_ = static_cast<int>(k);
    r->batchBuild_ = b.build;
  }
  b.ranges.reserve(2 * b.members.size());
  b.counts.reserve(2 * b.members.size());
  b.offsets.reserve(2 * b.members.size());
  b.pass = 0;
  if (!b.vao) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    DescribeVertices<V>();
  } else {
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  state_.vao = ~0u;
}

void GLBackend::SweepBatches() {
  // A batch none of whose members is left frees its buffers; its slot is reused.
  for (Batch& b : batches_) {
    if (!b.material) continue;
    bool any = false;
    for (const BatchMember& m : b.members) any = any || m.renderer.get() != nullptr;
    if (any) continue;
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
    b = Batch{};
  }
}

int GLBackend::batchCount() const {
  int n = 0;
  for (const Batch& b : batches_) {
    bool any = false;
    for (const BatchMember& m : b.members) any = any || m.renderer.get() != nullptr;
    n += any;
  }
  return n;
}

}  // namespace wl
