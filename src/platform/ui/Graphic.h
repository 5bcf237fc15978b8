// Drawable widgets. A graphic builds a mesh in its rectangle's local space when its inputs change;
// mesh effects on the same object may then rewrite the vertex stream (colour gradients). The UI
// system draws the mesh through Dear ImGui draw lists.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/TextAnchor.h"
#include "platform/core/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIGeometry.h"

namespace wl {

class Graphic : public Behaviour {
 public:
  WL_COMPONENT(Graphic, Behaviour)
  Color color = Color::white();
  bool raycastTarget = true;  // takes pointer hits (and blocks them from widgets below)

  RectTransform* rectTransform() const;
  // Forces the next draw to rebuild the mesh (a mesh effect's settings changed).
  void SetVerticesDirty() { dirty_ = true; }
  // The current mesh, rebuilt first if an input changed. Empty until the graphic was laid out.
  const UIMesh& mesh();
  // How many times the mesh was built (a rebuild runs the mesh effects).
  int rebuildCount() const { return rebuilds_; }
  // Whether every vertex of the last built mesh is fully transparent: such a graphic blends to
  // nothing, so it is not drawn, though it still takes pointer hits where raycastTarget says so.
  bool meshTransparent() const { return transparent_; }

  // The texture the mesh samples (0: the font atlas, whose white pixel untextured meshes use).
  virtual uint64_t textureId() { return 0; }
  // Whether the mesh's texture coordinates point into the font atlas.
  virtual bool usesAtlas() const { return true; }

  ~Graphic() override;
  void Prepare() override;
  void Awake() override;
  void OnEnable() override { dirty_ = true; }

  // Colour multiplied in at draw time by a selectable's transition (pressed, hover, disabled).
  Color tint = Color::white();

 protected:
  virtual void OnPopulateMesh(UIMesh& m, const Rect& r) = 0;
  // Compares the subclass's inputs with those of the last build and records the new ones.
  virtual bool InputsChanged() { return false; }
  // Screen pixels per reference pixel of the last layout (text picks its font size by it).
  float layoutScale() const { return scale_; }

 private:
  friend class UISystem;
  UIMesh mesh_;
  bool dirty_ = true;
  bool transparent_ = false;
  Rect builtRect_;
  Color builtColor_;
  float builtScale_ = 0;
  float scale_ = 1;
  int rebuilds_ = 0;
};

// Rewrites a graphic's vertex stream after each rebuild (only while active and enabled).
class BaseMeshEffect : public Behaviour {
 public:
  WL_COMPONENT(BaseMeshEffect, Behaviour)
  virtual void ModifyMesh(UIMesh& mesh) = 0;
  Graphic* graphic() const { return GetComponent<Graphic>(); }
  // Subclasses that override these call them: the graphic rebuilds with or without the effect.
  void OnEnable() override;
  void OnDisable() override;
};

// A picture or a plain coloured rectangle, optionally filled part way (bars, gauges).
class Image : public Graphic {
 public:
  WL_COMPONENT(Image, Graphic)
  enum class Type { Simple = 0, Filled = 1 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

  Ref<Texture> sprite;  // none: a plain rectangle in `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  float fillAmount = 1.0f;  // 0..1, used when Filled
  bool fillClockwise = true;
  bool preserveAspect = false;  // fit the picture inside the rectangle without stretching it

  uint64_t textureId() override;
  bool usesAtlas() const override { return !sprite; }

 protected:
  void OnPopulateMesh(UIMesh& m, const Rect& r) override;
  bool InputsChanged() override;

 private:
  struct Inputs {
    Texture* sprite = nullptr;
    Type type = Type::Simple;
    FillMethod method = FillMethod::Horizontal;
    int origin = 0;
    float amount = 1;
    bool clockwise = true, aspect = false;
    bool operator==(const Inputs&) const = default;
  } built_;
};

// A texture drawn as it is (downloaded icons, render textures), with a texture-coordinate window.
class RawImage : public Graphic {
 public:
  WL_COMPONENT(RawImage, Graphic)
  Ref<Texture> texture;
  Vector4 uvRect{0, 0, 1, 1};  // x, y, width, height in texture coordinates, y up

  uint64_t textureId() override;
  bool usesAtlas() const override { return !texture; }

 protected:
  void OnPopulateMesh(UIMesh& m, const Rect& r) override;
  bool InputsChanged() override;

 private:
  Texture* builtTexture_ = nullptr;
  Vector4 builtUv_;
  bool builtRt_ = false;
};

// A label in DejaVu Sans (Latin-1 and a few more signs; see ImGuiLayer). Setting the text through SetText reports the
// change to the trace at once; a direct write to `text` is reported when the UI system next looks (each frame).
class Text : public Graphic {
 public:
  WL_COMPONENT(Text, Graphic)
  enum class WrapMode { Wrap = 0, Overflow = 1 };

  std::string text;
  int fontSize = 14;                             // reference pixels
  TextAnchor alignment = TextAnchor::UpperLeft;  // where the lines sit in the rectangle
  float lineSpacing = 1.0f;
  WrapMode horizontalOverflow = WrapMode::Wrap;

  Text();
  ~Text() override;

  void SetText(std::string t);
  // Size the text needs without wrapping, in reference pixels.
  Vector2 preferredSize() const;
  // How other text would lay out in this label (its font, size, spacing and wrapping) in a
  // rectangle `width` reference pixels wide: the widest line, the height of all lines, and whether
  // a word wider than the rectangle had to be broken.
  struct Extent {
    float width = 0, height = 0;
    int lines = 0;
    bool brokeWord = false;
  };
  Extent Measure(const std::string& s, float width) const;

  // The player's text size, 0.8 to 1.5 (1: every label at its own size). Above 1 a label grows only
  // as far as its text still fits its rectangle less 6 px each side (a button's label 8 px), never
  // below its own size, so a larger size can move nothing off a screen or out of a box.
  static void SetTextScale(float scale);
  static float textScale();
  static constexpr float kMinTextScale = 0.8f, kMaxTextScale = 1.5f;
  static constexpr float kButtonPadding = 8.0f;
  static constexpr float kGrowMargin = 6.0f;  // each side, for a label grown past its own size
  // The size the label shows s in, in a rectangle of that size, at the current text size.
  int ShownFontSize(const std::string& s, Vector2 size) const;
  // As Measure, at the size the label shows s in within a rectangle of `size`.
  Extent MeasureShown(const std::string& s, Vector2 size) const;

  void Awake() override;
  void OnEnable() override;
  // Fires the text-changed event if `text` differs from what was last reported.
  void ReportIfChanged();

 protected:
  void OnPopulateMesh(UIMesh& m, const Rect& r) override;
  bool InputsChanged() override;

 private:
  bool tracking_ = false;
  std::string reported_;
  std::string builtText_;
  int builtSize_ = 0;
  float builtTextScale_ = 1.0f;
  TextAnchor builtAlign_ = TextAnchor::UpperLeft;
  float builtSpacing_ = 1;
  WrapMode builtWrap_ = WrapMode::Wrap;
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines_;
  Extent MeasureAt(const std::string& s, float width, int size) const;
};

}  // namespace wl
