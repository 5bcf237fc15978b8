/*
 * Keeps the list of enabled renderers and works out which material and bounding sphere each one
 * has. OnEnable adds a renderer to one shared list, which all() exposes, and OnDisable or the
 * destructor takes it off. Drawing falls back to a default material per shader, while material()
 * gives a renderer its own copy. Mesh bounds come from the MeshFilter on the same object, carried
 * through the stored world matrix.
 */
#include "platform/render/Renderers.h"

#include <cmath>
#include <cstring>

#include "platform/core/Application.h"

namespace wl {

int Renderer::lastRenderedFrame_ = 0;

namespace {
std::vector<Renderer*>& List() {
  // Room for a dressed course, so a prop's pieces shown mid-race register without allocating.
  static std::vector<Renderer*> v = [] {
    std::vector<Renderer*> made;
    made.reserve(1024);
    return made;
  }();
  return v;
}

}  // namespace

Material* Renderer::BuiltinDefault(const char* shader) {
  // One plain material per shader, shared by every renderer that has none.
  struct Entry {
    // Only the pointer is kept, so a caller must pass a name that outlives the list; the calls
    // here pass literals.
    const char* shader;
    std::unique_ptr<Material> mat;
  };
  static std::vector<Entry> defaults;
  for (auto& e : defaults)
    if (std::strcmp(e.shader, shader) == 0) return e.mat.get();
  // Growing the vector moves the entries but not the materials they point to, so pointers handed
  // out earlier stay good.
  defaults.push_back({shader, std::make_unique<Material>(Shader::Find(shader))});
  defaults.back().mat->SetName(std::string("Default-") + shader);
  return defaults.back().mat.get();
}

namespace {
// Length of the longest column of the upper 3x3: a scale of (1, 2, 3) gives 3, whatever the
// rotation.
float MaxScale(const Matrix4x4& m) {
  float sx = Vector3(m.at(0, 0), m.at(1, 0), m.at(2, 0)).magnitude();
  float sy = Vector3(m.at(0, 1), m.at(1, 1), m.at(2, 1)).magnitude();
  float sz = Vector3(m.at(0, 2), m.at(1, 2), m.at(2, 2)).magnitude();
  return std::max(sx, std::max(sy, sz));
}
}  // namespace

// ---- Renderer ----------------------------------------------------------------------------------

WL_REGISTER(Renderer) { WL_FIELD(sharedMaterial); }

void Renderer::OnEnable() {
  stillFrames_ = 0;
  if (registered_) return;
  registered_ = true;
  List().push_back(this);
}
void Renderer::OnDisable() { Unregister(); }
Renderer::~Renderer() { Unregister(); }

void Renderer::Unregister() {
  if (!registered_) return;
  registered_ = false;
  auto& v = List();
  // The last entry fills the gap, which changes the order. Disabling a renderer while walking
  // all() forwards can therefore skip the moved one.
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == this) {
      v[i] = v.back();
      v.pop_back();
      break;
    }
}

const std::vector<Renderer*>& Renderer::all() { return List(); }

Material* Renderer::material() {
  Material* shared = sharedMaterial.get();
  // The copy is reused only while sharedMaterial still points to it. After another material is
  // assigned, the next call copies that one and frees the old copy, so earlier pointers must not
  // be kept.
  if (instance_ && shared == instance_.get()) return instance_.get();
  instance_ = std::make_unique<Material>(shared ? *shared : *DefaultMaterial());
  sharedMaterial = instance_.get();
  return instance_.get();
}

Material* Renderer::drawMaterial() const {
  Material* m = sharedMaterial.get();
  return m ? m : DefaultMaterial();
}

Material* Renderer::DefaultMaterial() const { return BuiltinDefault("Lit"); }

bool Renderer::WorldBounds(Vector3&, float&) const { return false; }

// ---- Meshes ------------------------------------------------------------------------------------

WL_REGISTER(MeshFilter) { WL_FIELD(mesh); }

WL_REGISTER(MeshRenderer) {}

Mesh* MeshRenderer::mesh() const {
  MeshFilter* f = filter_.get();
  if (!f || f->gameObject() != gameObject()) {
    f = GetComponent<MeshFilter>();
    filter_ = f;
  }
  return f ? f->mesh.get() : nullptr;
}

bool MeshRenderer::WorldBounds(Vector3& center, float& radius) const {
  Mesh* m = mesh();
  // Without a mesh the answer is still true, with a point at the origin; false would mean never
  // culled.
  if (!m) {
    center = Vector3::zero();
    radius = 0;
    return true;
  }
  const Matrix4x4& w = localToWorld();
  center = w.MultiplyPoint3x4(m->boundsCenter);
  // The box's half-diagonal covers it at any rotation: extents (1, 2, 2) have length 3, and a
  // scale of 2 makes the radius 6.
  radius = m->boundsExtents.magnitude() * MaxScale(w);
  return true;
}

// ---- Lines -------------------------------------------------------------------------------------

WL_REGISTER(LineRenderer) {
  WL_FIELD(positions);
  WL_FIELD(useWorldSpace);
  WL_FIELD(loop);
  WL_FIELD(startWidth);
  WL_FIELD(endWidth);
  WL_FIELD(startColor);
  WL_FIELD(endColor);
}

void LineRenderer::SetPosition(int i, const Vector3& p) {
  if (i < 0 || i >= positionCount()) {
    Debug::LogError("LineRenderer.SetPosition: index " + std::to_string(i) + " is outside 0.." +
                    std::to_string(positionCount() - 1));
    return;
  }
  positions[static_cast<size_t>(i)] = p;
}

Vector3 LineRenderer::GetPosition(int i) const {
  return i >= 0 && i < positionCount() ? positions[static_cast<size_t>(i)] : Vector3::zero();
}

Material* LineRenderer::DefaultMaterial() const { return BuiltinDefault("Sprites/Default"); }

// ---- Text --------------------------------------------------------------------------------------

WL_REGISTER(TextMesh) {
  WL_FIELD(text);
  WL_FIELD(fontSize);
  WL_FIELD(characterSize);
  WL_FIELD(lineSpacing);
  WL_FIELD(anchor);
  WL_FIELD(alignment);
  WL_FIELD(color);
  WL_FIELD(billboard);
  WL_FIELD(outlineColor);
  WL_FIELD(outlineWidth);
}

namespace {
// Dumps show a label as its text.
[[maybe_unused]] const bool kTextDump = [] {
  TextMesh::StaticType().dumpText = [](const Component& c) { return static_cast<const TextMesh&>(c).text; };
  return true;
}();
}  // namespace

void TextMesh::SetText(const std::string& t) {
  // Unchanged text returns here, so listeners hear only of real changes.
  if (t == text) return;
  text = t;
  auto& ev = EngineEvents::Get();
  if (!ev.textChanged.empty()) {
    std::string path = gameObject()->path();
    for (auto& f : ev.textChanged) f(path, text);
  }
}

Material* TextMesh::DefaultMaterial() const { return BuiltinDefault("Text"); }

}  // namespace wl
