/*
 * Turns shader names, property names and material files into the state a draw needs. Property
 * names are interned as small integers, and a material keeps a short list of values under those
 * ids, with each change giving it a new revision. Built-in shaders are made once and hold variants
 * ordered by level of detail, from which the current limits pick one; the choice also decides the
 * default render queue. Loaders registered at start-up build materials from JSON files or from a
 * shader name with an optional colour, then hand them to the asset registry.
 */
#include "platform/render/Material.h"

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"

namespace wl {

// ---- Property names ----------------------------------------------------------------------------

namespace {
// An id is the index of its name in names, and ids maps the other way, so both must grow together.
// The transparent comparison lets a string_view be looked up without building a string.
struct PropertyNames {
  std::map<std::string, int, std::less<>> ids;
  std::vector<std::string> names;
};
// A function-local static is built on first call, so ids can be asked for even while other globals
// are still being initialised.
PropertyNames& Names() {
  static PropertyNames n;
  return n;
}
}  // namespace

// The first request for a name registers it under the next free number: the first name gets 0, the
// second 1. Ids therefore depend on the order of use within a run and must not be stored in files.
int Shader::PropertyToID(std::string_view name) {
  auto& n = Names();
  auto it = n.ids.find(name);
  if (it != n.ids.end()) return it->second;
  int id = static_cast<int>(n.names.size());
  n.names.emplace_back(name);
  n.ids.emplace(std::string(name), id);
  return id;
}

// Gives an empty string for an id that was never handed out. The reference points into the names
// vector, so registering another name may invalidate it; copy the result if it must last.
const std::string& Shader::PropertyName(int id) {
  static const std::string none;
  auto& n = Names();
  return id >= 0 && id < static_cast<int>(n.names.size()) ? n.names[id] : none;
}

// ---- Shaders -----------------------------------------------------------------------------------

int Shader::globalMaximumLOD = Shader::kUnlimitedLOD;

Shader::Shader(std::string name, std::vector<Variant> variants, bool additive)
    : variants_(std::move(variants)), additive_(additive) {
  SetName(std::move(name));
  // Highest level of detail first: ActiveVariant relies on this order to find the richest variant
  // that fits, and on the cheapest being last.
  std::sort(variants_.begin(), variants_.end(), [](const Variant& a, const Variant& b) { return a.lod > b.lod; });
}

// The stricter of the shader's own limit and the global one applies. For Water with a limit of
// 160, the variants at 250 and 200 are passed over and 150 is chosen.
const Shader::Variant& Shader::ActiveVariant() const {
  const int limit = std::min(maximumLOD, globalMaximumLOD);
  for (const Variant& v : variants_)
    if (v.lod <= limit) return v;
  // A limit below every variant, such as 50 for Water, still has to draw something, so the
  // cheapest one is used. This needs at least one variant in the list.
  return variants_.back();
}

// Lower queues are the sky at 1000, then opaque at 2000 and transparent at 3000. The result can
// move with the level of detail: Water gives 3000 at its 250 variant but 2000 at 200.
int Shader::renderQueue() const {
  if (variants_.front().program == ShaderProgram::Skybox) return 1000;
  return ActiveVariant().transparent ? 3000 : 2000;
}

namespace {
// Owns the shaders. They are held by pointer so that the raw pointers in byName stay valid while
// the vector grows.
struct BuiltinShaders {
  std::vector<std::unique_ptr<Shader>> shaders;
  std::vector<std::pair<std::string, Shader*>> byName;  // names and aliases
  std::vector<std::string> names;
};

BuiltinShaders& Builtins() {
  static BuiltinShaders b = [] {
    BuiltinShaders s;
    using V = Shader::Variant;
    using P = ShaderProgram;
    // The first name is the shader's own and the one listed in messages; the others are aliases
    // that lead to the same object, so a limit set through one alias applies to all of them.
    auto add = [&](std::vector<std::string> names, std::vector<V> variants, bool additive = false) {
      s.shaders.push_back(std::make_unique<Shader>(names[0], std::move(variants), additive));
      s.names.push_back(names[0]);
      for (auto& n : names) s.byName.emplace_back(n, s.shaders.back().get());
    };
    // Lit falls back to unlit shading when the level of detail is limited below 150.
    add({"Lit", "Standard", "Diffuse", "Legacy Shaders/Diffuse", "Mobile/Diffuse"},
        {V{150, P::Lit, false}, V{100, P::Unlit, false}});
    add({"Unlit", "Unlit/Color", "Unlit/Texture"}, {V{100, P::Unlit, false}});
    add({"Unlit/Transparent"}, {V{100, P::Unlit, true}});
    // Lit shading blended by the colour's alpha (a ghost); unlit, still blended, below 150.
    add({"Lit/Transparent"}, {V{150, P::Lit, true}, V{100, P::Unlit, true}});
    add({"Skybox/Gradient", "Skybox"}, {V{100, P::Skybox, false}});
    // The ocean: 100 opaque, 150 translucent, 200 reflective, 250 reflective and translucent.
    add({"Water", "Ocean"}, {V{250, P::WaterReflectAlpha, true}, V{200, P::WaterReflect, false},
                             V{150, P::WaterAlpha, true}, V{100, P::WaterOpaque, false}});
    add({"Particles", "Particles/Standard Unlit", "Particles/Alpha Blended"}, {V{100, P::Sprite, true}});
    add({"Particles/Additive"}, {V{100, P::Sprite, true}}, true);
    add({"Sprites/Default", "Lines"}, {V{100, P::Sprite, true}});
    add({"Text", "GUI/Text Shader"}, {V{100, P::Sprite, true}});
    return s;
  }();
  return b;
}
}  // namespace

// Names must match exactly, including case. An unknown name gives null, and callers here report it
// or fall back.
Shader* Shader::Find(std::string_view name) {
  for (auto& [n, s] : Builtins().byName)
    if (n == name) return s;
  return nullptr;
}

const std::vector<std::string>& Shader::BuiltinNames() { return Builtins().names; }

// The built-in shaders are shared and outlive whatever changed them, so their limits have to be
// lifted explicitly along with the global one.
void Shader::ResetBuiltins() {
  globalMaximumLOD = kUnlimitedLOD;
  for (auto& s : Builtins().shaders) s->maximumLOD = kUnlimitedLOD;
}

// ---- Materials ---------------------------------------------------------------------------------

namespace {
// What a property reads as before a material sets it; the GPU backend uses the same values.
Vector4 DefaultVector(int id) {
  // The ids are looked up once and kept, so later calls compare integers only. Colours default to
  // white, which leaves a product unchanged; other vectors read as zero.
  static const int color = Shader::PropertyToID("_Color");
  static const int tint = Shader::PropertyToID("_TintColor");
  if (id == color || id == tint) return {1, 1, 1, 1};
  return {0, 0, 0, 0};
}
float DefaultFloat(int id) {
  static const int alpha = Shader::PropertyToID("_Alpha");
  return id == alpha ? 1.0f : 0.0f;
}
}  // namespace

// A null shader becomes Lit, so a new material has a shader to ask for its render queue.
Material::Material(Shader* shader) : shader_(shader ? shader : Shader::Find("Lit")) { Touch(); }

// The copy starts as a fresh asset with its own name and revision. It takes over the shader
// pointer, the queue and the property values, and later changes to either property list do not
// reach the other.
Material::Material(const Material& o) : Asset(), renderQueue(o.renderQueue), shader_(o.shader_), props_(o.props_) {
  SetName(o.name() + " (Instance)");
  Touch();
}

// One counter serves all materials, so two materials never hold the same revision and equal
// numbers mean the same material in the same state. Counting starts at 1, which leaves 0 free to
// mean none.
void Material::Touch() {
  static uint64_t next = 0;
  revision_ = ++next;
}

// Ownership passes to the registry; the caller gets a plain pointer and must not delete it.
Material* Material::Create(Shader* shader) {
  auto* m = new Material(shader);
  m->SetName("New Material");
  return static_cast<Material*>(AssetRegistry::Adopt(std::unique_ptr<Asset>(m)));
}

// A negative queue means the material has no setting of its own and follows its shader, including
// changes that come with the level of detail.
int Material::effectiveRenderQueue() const { return renderQueue >= 0 ? renderQueue : shader_->renderQueue(); }

const MaterialProperty* Material::Find(int id) const {
  for (const MaterialProperty& p : props_)
    if (p.id == id) return &p;
  return nullptr;
}

// Finds or adds the entry for an id and marks the material as changed, since callers ask for a
// slot in order to write to it. An existing entry only has its type switched, so its other fields
// survive. Use the reference at once: adding another property may move the list.
MaterialProperty& Material::Slot(int id, MaterialPropertyType type) {
  Touch();
  for (MaterialProperty& p : props_)
    if (p.id == id) {
      p.type = type;
      return p;
    }
  MaterialProperty p;
  p.id = id;
  p.type = type;
  props_.push_back(p);
  return props_.back();
}

void Material::SetFloat(int id, float value) { Slot(id, MaterialPropertyType::Float).f = value; }

// Reading an unset property gives its default and does not add it to the material, though a name
// seen for the first time does receive an id.
float Material::GetFloat(std::string_view name) const {
  int id = Shader::PropertyToID(name);
  const MaterialProperty* p = Find(id);
  return p ? p->f : DefaultFloat(id);
}

void Material::SetVector(int id, const Vector4& v) { Slot(id, MaterialPropertyType::Vector).v = v; }

// Follows the same path as GetFloat, with white for the two colour properties and zero for the
// rest.
Vector4 Material::GetVector(std::string_view name) const {
  int id = Shader::PropertyToID(name);
  const MaterialProperty* p = Find(id);
  return p ? p->v : DefaultVector(id);
}

Color Material::GetColor(std::string_view name) const {
  Vector4 v = GetVector(name);
  return {v.x, v.y, v.z, v.w};
}

// The material is not const here, so casting away the const that Find adds is valid.
void Material::SetTexture(int id, Texture* t) {
  // Keeps any offset and scale already set for this texture.
  MaterialProperty* existing = const_cast<MaterialProperty*>(Find(id));
  if (existing) {
    existing->type = MaterialPropertyType::Texture;
    existing->texture = t;
    Touch();
    return;
  }
  Slot(id, MaterialPropertyType::Texture).texture = t;
}

Texture* Material::GetTexture(std::string_view name) const {
  const MaterialProperty* p = Find(Shader::PropertyToID(name));
  // The type is checked because a slot reused for another kind of value may still hold the texture
  // set earlier.
  return p && p->type == MaterialPropertyType::Texture ? p->texture.get() : nullptr;
}

// May be called before the texture itself is set: a missing slot is created for it, and SetTexture
// later keeps the offset.
void Material::SetTextureOffset(std::string_view name, const Vector2& offset) {
  int id = Shader::PropertyToID(name);
  MaterialProperty* p = const_cast<MaterialProperty*>(Find(id));
  if (!p) p = &Slot(id, MaterialPropertyType::Texture);
  p->offset = offset;
  // An entry reached through Find has not been marked as changed, unlike one from Slot, so the
  // revision must be raised here.
  Touch();
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
  const MaterialProperty* p = Find(Shader::PropertyToID(name));
  return p ? p->offset : Vector2{0, 0};
}

void Material::SetTextureScale(std::string_view name, const Vector2& scale) {
  int id = Shader::PropertyToID(name);
  MaterialProperty* p = const_cast<MaterialProperty*>(Find(id));
  if (!p) p = &Slot(id, MaterialPropertyType::Texture);
  p->scale = scale;
  Touch();
}

Vector2 Material::GetTextureScale(std::string_view name) const {
  const MaterialProperty* p = Find(Shader::PropertyToID(name));
  // An unset scale reads as 1 on both axes, which leaves texture coordinates as they are; zero
  // would collapse them to one point.
  return p ? p->scale : Vector2{1, 1};
}

void Material::SetMatrix(int id, const Matrix4x4& m) { Slot(id, MaterialPropertyType::Matrix).m = m; }

Matrix4x4 Material::GetMatrix(std::string_view name) const {
  const MaterialProperty* p = Find(Shader::PropertyToID(name));
  // A slot that holds another type reads as identity, the same as one that was never set.
  return p && p->type == MaterialPropertyType::Matrix ? p->m : Matrix4x4::identity();
}

// ---- Loading -----------------------------------------------------------------------------------

namespace {

// Accepts six or eight digits with or without the leading #, in either case. For "#ff8000" the
// pairs give 255, 128 and 0, alpha stays 255, and the colour is about (1, 0.502, 0, 1). On failure
// out is left untouched.
bool ParseHexColor(std::string_view hex, Color& out) {
  if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return false;
  unsigned vals[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    unsigned v = 0;
    for (size_t k = 0; k < 2; ++k) {
      char c = hex[i * 2 + k];
      // Each digit moves the earlier one up by four bits: "80" becomes 8, then 8 * 16 + 0 = 128.
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned>(c - 'A' + 10);
      else
        return false;
    }
    vals[i] = v;
  }
  out = Color(vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f);
  return true;
}

std::string KnownShaders() {
  std::string s;
  for (auto& n : Shader::BuiltinNames()) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// The length must match exactly. A wrong element in the middle stops the read with the earlier
// ones already written, so callers must not use out after a false result.
bool ReadNumbers(const nlohmann::json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

// A material file: {"shader": "Water", "renderQueue": 3000, "properties": {"_Color": [r, g, b, a],
// "_Alpha": 0.8, "_MainTex": "waves0" or {"texture": ..., "offset": [u, v], "scale": [u, v]}}}.
Material* LoadMaterialFile(const std::string& ref, std::string& error) {
  // Paths starting with a slash are used as they are, others lie under the assets folder. Reading
  // the first character is valid because the loader has already refused an empty name.
  std::filesystem::path path = ref[0] == '/' ? std::filesystem::path(ref)
                                             : std::filesystem::path(Application::assetsPath()) / ref;
  std::string text;
  if (!ReadInputFile(path.string(), text, error)) return error = "material " + error, nullptr;
  nlohmann::json j;
  if (!ParseJson(text, j, error)) return error = "material " + ref + ": " + error, nullptr;
  if (!j.is_object()) {
    error = "material " + ref + ": not a JSON object";
    return nullptr;
  }
  std::string shaderName = j.value("shader", std::string("Lit"));
  Shader* shader = Shader::Find(shaderName);
  if (!shader) {
    error = "material " + ref + ": unknown shader '" + shaderName + "' (known: " + KnownShaders() + ")";
    return nullptr;
  }
  // Held by a unique_ptr so that each early return below frees the half-built material; it is
  // released only at the very end.
  auto mat = std::make_unique<Material>(shader);
  if (j.contains("renderQueue")) {
    if (!j["renderQueue"].is_number_integer()) {
      error = "material " + ref + ": renderQueue takes an integer";
      return nullptr;
    }
    mat->renderQueue = j["renderQueue"].get<int>();
  }
  if (j.contains("properties")) {
    if (!j["properties"].is_object()) {
      error = "material " + ref + ": properties must be an object";
      return nullptr;
    }
    for (auto& [name, v] : j["properties"].items()) {
      const std::string where = "material " + ref + ": property " + name;
      // The last element starts at 1, so a colour of three numbers comes out opaque: [1, 0, 0] is
      // stored as (1, 0, 0, 1).
      float f[4] = {0, 0, 0, 1};
      if (v.is_number()) {
        mat->SetFloat(name, v.get<float>());
      } else if (v.is_array() && (v.size() == 3 || v.size() == 4) && ReadNumbers(v, f, v.size())) {
        mat->SetVector(name, {f[0], f[1], f[2], f[3]});
      } else if (v.is_array() && v.size() == 16) {
        // The 16 numbers go into the matrix in file order, with no transposing.
        Matrix4x4 m;
        float all[16];
        if (!ReadNumbers(v, all, 16)) return error = where + ": expected 16 numbers", nullptr;
        for (int k = 0; k < 16; ++k) m.m[k] = all[k];
        mat->SetMatrix(name, m);
      } else if (v.is_string() || v.is_object()) {
        // An object may leave out the texture; the empty name then skips loading, and only the
        // offset and scale are set.
        std::string texRef = v.is_string() ? v.get<std::string>() : v.value("texture", std::string());
        if (!texRef.empty()) {
          std::string texErr;
          // A failed load gives null and ends the whole material with the texture's own error, so
          // no material is returned with a missing picture.
          auto* tex = dynamic_cast<Texture*>(AssetRegistry::Load("Texture", texRef, texErr));
          if (!tex) return error = where + ": " + texErr, nullptr;
          mat->SetTexture(name, tex);
        }
        if (v.is_object()) {
          float uv[2];
          if (v.contains("offset")) {
            if (!ReadNumbers(v["offset"], uv, 2)) return error = where + ": offset is [u, v]", nullptr;
            mat->SetTextureOffset(name, {uv[0], uv[1]});
          }
          if (v.contains("scale")) {
            if (!ReadNumbers(v["scale"], uv, 2)) return error = where + ": scale is [u, v]", nullptr;
            mat->SetTextureScale(name, {uv[0], uv[1]});
          }
        }
      } else {
        error = where + ": expected a number, a colour [r, g, b(, a)], 16 matrix numbers or a texture";
        return nullptr;
      }
    }
  }
  mat->SetName(ref);
  // The caller now owns the raw pointer; the loader passes it to the registry.
  return mat.release();
}

// A built-in material: a shader name, optionally followed by a colour ("Lit #ff8000").
Material* BuiltinMaterial(const std::string& ref, std::string& error) {
  std::string shaderName = ref;
  Color color = Color::white();
  bool hasColor = false;
  // Splits at the last space followed by #. In "Lit #ff8000" it is found at 3, so the shader name
  // is "Lit" and the colour text, taken from 4, is "#ff8000". A name without it is taken whole as
  // a shader name.
  if (size_t hash = ref.rfind(" #"); hash != std::string::npos) {
    shaderName = ref.substr(0, hash);
    if (!ParseHexColor(std::string_view(ref).substr(hash + 1), color)) {
      error = "material '" + ref + "': the colour must be #rrggbb or #rrggbbaa";
      return nullptr;
    }
    hasColor = true;
  }
  Shader* shader = Shader::Find(shaderName);
  if (!shader) {
    error = "unknown material '" + ref + "': name a .json material file or a shader (" + KnownShaders() + ")";
    return nullptr;
  }
  auto* m = new Material(shader);
  // Without a colour in the name the property stays unset instead of being stored as white.
  if (hasColor) m->SetColor(color);
  m->SetName(ref);
  return m;
}

// The initialiser runs at program start for its side effect of registering both loaders; the
// constant itself carries no information.
[[maybe_unused]] const bool kLoaders = [] {
  AssetRegistry::RegisterLoader("Material", [](const std::string& ref, std::string& error) -> Asset* {
    if (ref.empty()) {
      error = "empty material name";
      return nullptr;
    }
    // The name must be longer than the ending itself, so a bare ".json" is looked up as a shader
    // name and refused there.
    bool file = ref.size() > 5 && ref.compare(ref.size() - 5, 5, ".json") == 0;
    Material* m = file ? LoadMaterialFile(ref, error) : BuiltinMaterial(ref, error);
    // Only a finished material is adopted; on failure null goes back with error already filled in.
    return m ? AssetRegistry::Adopt(std::unique_ptr<Asset>(m)) : nullptr;
  });
  AssetRegistry::RegisterLoader("Shader", [](const std::string& ref, std::string& error) -> Asset* {
    Shader* s = Shader::Find(ref);
    if (!s) error = "unknown shader '" + ref + "' (known: " + KnownShaders() + ")";
    // Returned without Adopt, because Builtins already owns the shader and a second owner would
    // delete it twice.
    return s;  // built-ins live for the whole run
  });
  return true;
}();

}  // namespace

}  // namespace wl
