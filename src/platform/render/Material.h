// Shaders (built in, each with variants chosen by level of detail) and materials: named float,
// colour, vector, texture and matrix properties, with an offset and scale per texture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/Texture.h"

namespace wl {

// The GPU programs the backend knows. Variants of a shader map onto these.
enum class ShaderProgram : int {
  Lit,                // colour x texture, one directional light, ambient, fog
  Unlit,              // colour x texture, fog
  Skybox,             // vertical gradient (_TopColor, _HorizonColor, _BottomColor, _Exponent)
  WaterOpaque,        // LOD 100: texture and colour
  WaterAlpha,         // LOD 150: as 100, translucent by _Alpha
  WaterReflect,       // LOD 200: plus _ReflectionTex sampled through _ProjMatrix
  WaterReflectAlpha,  // LOD 250
  Sprite,             // vertex colour x texture: particles, lines, world-space text
  Count
};

class Shader : public Asset {
 public:
  static const char* AssetTypeName() { return "Shader"; }

  struct Variant {
    int lod = 100;
    ShaderProgram program = ShaderProgram::Unlit;
    bool transparent = false;
  };

  // Built-in shaders by name ("Lit", "Unlit", "Unlit/Transparent", "Skybox/Gradient", "Water",
  // "Particles", "Particles/Additive", "Sprites/Default", "Text", and a few common aliases).
  // nullptr for an unknown name.
  static Shader* Find(std::string_view name);
  static const std::vector<std::string>& BuiltinNames();

  // Interned property names: ids are small, stable for the run and never reused.
  static int PropertyToID(std::string_view name);
  static const std::string& PropertyName(int id);

  // Variants are tried from the highest level of detail down; the first one at or below both
  // maximumLOD and globalMaximumLOD is used, else the lowest one.
  int maximumLOD = kUnlimitedLOD;
  static int globalMaximumLOD;
  static constexpr int kUnlimitedLOD = 100000;
  const Variant& ActiveVariant() const;
  int ActiveLOD() const { return ActiveVariant().lod; }

  const std::vector<Variant>& variants() const { return variants_; }
  bool additive() const { return additive_; }
  // Render order when a material does not set its own: 1000 sky, 2000 opaque, 3000 transparent.
  int renderQueue() const;

  // Back to the values of a fresh run (level-of-detail limits).
  static void ResetBuiltins();

  Shader(std::string name, std::vector<Variant> variants, bool additive = false);

 private:
  std::vector<Variant> variants_;  // highest LOD first
  bool additive_ = false;
};

enum class MaterialPropertyType : uint8_t { Float, Vector, Texture, Matrix };

struct MaterialProperty {
  int id = -1;
  MaterialPropertyType type = MaterialPropertyType::Float;
  float f = 0;
  Vector4 v;  // colours as (r, g, b, a)
  Ref<Texture> texture;
  Vector2 offset{0, 0};
  Vector2 scale{1, 1};
  Matrix4x4 m;
};

class Material : public Asset {
 public:
  static const char* AssetTypeName() { return "Material"; }
  explicit Material(Shader* shader);
  // A copy with the same shader and properties (a renderer's own instance).
  explicit Material(const Material& source);
  Material& operator=(const Material&) = delete;

  // A material made at run time, owned by the asset cache until the run ends.
  static Material* Create(Shader* shader);

  Shader* shader() const { return shader_; }
  void SetShader(Shader* s) {
    shader_ = s;
    Touch();
  }
  // -1: the shader's queue.
  int renderQueue = -1;
  int effectiveRenderQueue() const;

  bool HasProperty(std::string_view name) const { return Find(Shader::PropertyToID(name)) != nullptr; }

  void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const;

  void SetColor(std::string_view name, const Color& c) { SetVector(name, Vector4(c.r, c.g, c.b, c.a)); }
  Color GetColor(std::string_view name) const;
  void SetVector(std::string_view name, const Vector4& v) { SetVector(Shader::PropertyToID(name), v); }
  void SetVector(int id, const Vector4& v);
  Vector4 GetVector(std::string_view name) const;

  void SetTexture(std::string_view name, Texture* t) { SetTexture(Shader::PropertyToID(name), t); }
  void SetTexture(int id, Texture* t);
  Texture* GetTexture(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const Vector2& offset);
  Vector2 GetTextureOffset(std::string_view name) const;
  void SetTextureScale(std::string_view name, const Vector2& scale);
  Vector2 GetTextureScale(std::string_view name) const;

  void SetMatrix(std::string_view name, const Matrix4x4& m) { SetMatrix(Shader::PropertyToID(name), m); }
  void SetMatrix(int id, const Matrix4x4& m);
  Matrix4x4 GetMatrix(std::string_view name) const;

  // "_Color" and "_MainTex" shorthands.
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Texture* t) { SetTexture("_MainTex", t); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(const Vector2& o) { SetTextureOffset("_MainTex", o); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(const Vector2& s) { SetTextureScale("_MainTex", s); }

  const MaterialProperty* Find(int id) const;
  const std::vector<MaterialProperty>& properties() const { return props_; }

  // Changes whenever a property or the shader changes; unique across materials, so the GL
  // backend can tell that a program already holds this material's values.
  uint64_t revision() const { return revision_; }

 private:
  MaterialProperty& Slot(int id, MaterialPropertyType type);
  void Touch();
  uint64_t revision_ = 0;
  Shader* shader_ = nullptr;
  std::vector<MaterialProperty> props_;
};

}  // namespace wl
