// Layout and drawing: anchoring and canvas scaling, fill amounts, text placement and change
// reports, mesh effects, and what reaches the ImGui draw data.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ImGuiLayer.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UiTest.h"

namespace wl::test {
namespace {

struct Box {
  float x0, y0, x1, y1;
};

// Screen-space bounding box (origin bottom-left) of a laid-out rectangle.
Box ScreenBox(const RectTransform& rt) {
  const Rect r = rt.ScreenBounds();
  return {r.xMin(), r.yMin(), r.xMax(), r.yMax()};
}

// Bounding box of a mesh in its local space.
Box MeshBox(const UIMesh& m) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const UIVertex& v : m.vertices) {
    b.x0 = std::min(b.x0, v.position.x), b.x1 = std::max(b.x1, v.position.x);
    b.y0 = std::min(b.y0, v.position.y), b.y1 = std::max(b.y1, v.position.y);
  }
  return b;
}

#define EXPECT_BOX(b, X0, Y0, X1, Y1) \
  do {                                \
    EXPECT_NEAR((b).x0, X0, 0.01f);   \
    EXPECT_NEAR((b).y0, Y0, 0.01f);   \
    EXPECT_NEAR((b).x1, X1, 0.01f);   \
    EXPECT_NEAR((b).y1, Y1, 0.01f);   \
  } while (0)

class LayoutTest : public UiTest {
 protected:
  // A canvas holding a 400x200 panel in the middle of the screen.
  void MakePanel() {
    GameObject* c = GameObject::Create("Canvas");
    canvas = c->AddComponent<Canvas>();
    GameObject* p = GameObject::Create("Panel", c->transform());
    panel = p->AddComponent<RectTransform>();
    panel->sizeDelta = {400, 200};
  }
  RectTransform* Child(const std::string& name) {
    GameObject* g = GameObject::Create(name, panel->transform());
    return g->AddComponent<RectTransform>();
  }
  Canvas* canvas = nullptr;
  RectTransform* panel = nullptr;
};

TEST_F(LayoutTest, AnchorsPivotsAndTransformsPlaceRectangles) {
  MakePanel();
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    float rotation, scale;
    Box expect;  // screen pixels; the panel spans x 440..840, y 260..460
  } cases[] = {
      {"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, 0, 1, {590, 335, 690, 385}},
      {"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, 0, 1, {440, 260, 840, 460}},
      {"stretched inset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, 0, 1, {450, 280, 830, 440}},
      {"top left", {0, 1}, {0, 1}, {0, 1}, {10, -5}, {50, 20}, 0, 1, {450, 435, 500, 455}},
      {"bottom right", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {60, 30}, 0, 1, {770, 270, 830, 300}},
      {"top strip", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 40}, 0, 1, {440, 420, 840, 460}},
      {"pivot corner", {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 50}, 0, 1, {640, 360, 740, 410}},
      {"turned", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, 90, 1, {615, 310, 665, 410}},
      {"doubled about pivot", {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 50}, 0, 2, {640, 360, 840, 460}},
  };
  std::vector<RectTransform*> rts;
  for (const Case& c : cases) {
    RectTransform* rt = Child(c.name);
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.pos;
    rt->sizeDelta = c.size;
    rt->transform()->SetLocalEulerAngles({0, 0, c.rotation});
    rt->transform()->SetLocalScale({c.scale, c.scale, 1});
    rts.push_back(rt);
  }
  Frames(1);
  for (size_t i = 0; i < rts.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(rts[i]->laidOut());
    EXPECT_BOX(ScreenBox(*rts[i]), cases[i].expect.x0, cases[i].expect.y0, cases[i].expect.x1, cases[i].expect.y1);
  }
}

TEST_F(LayoutTest, CanvasScalesFromTheReferenceResolution) {
  MakePanel();
  RectTransform* full = GameObject::Create("Full", canvas->transform())->AddComponent<RectTransform>();
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  full->sizeDelta = {0, 0};
  struct Case {
    int w, h;
    float match, scale;
  } cases[] = {{1280, 720, 0.5f, 1.0f},
               {1920, 1080, 0.5f, 1.5f},
               {1280, 960, 1.0f, 960.0f / 720.0f},
               {2560, 720, 0.0f, 2.0f},
               {2560, 720, 0.5f, std::sqrt(2.0f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
    Screen::width = c.w;
    Screen::height = c.h;
    canvas->matchWidthOrHeight = c.match;
    Frames(1);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    EXPECT_BOX(ScreenBox(*full), 0, 0, c.w, c.h);  // a stretched widget always covers the screen
    const float cx = c.w * 0.5f, cy = c.h * 0.5f;
    EXPECT_BOX(ScreenBox(*panel), cx - 200 * c.scale, cy - 100 * c.scale, cx + 200 * c.scale, cy + 100 * c.scale);
  }
}

TEST_F(LayoutTest, GridPlacesActiveChildrenInRows) {
  MakePanel();  // 400x200: three 100-wide cells with 20 between fit after 10 of padding
  auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {20, 10};
  grid->padding = {10, 0, 5, 0};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Child("Cell" + std::to_string(i)));
  cells[1]->gameObject()->SetActive(false);  // hidden cells leave no gap
  Frames(1);
  EXPECT_EQ(grid->columns(*panel), 3);
  EXPECT_BOX(ScreenBox(*cells[0]), 450, 405, 550, 455);
  EXPECT_BOX(ScreenBox(*cells[2]), 570, 405, 670, 455);
  EXPECT_BOX(ScreenBox(*cells[3]), 690, 405, 790, 455);
  EXPECT_BOX(ScreenBox(*cells[4]), 450, 345, 550, 395);
  grid->constraintCount = 1;
  Frames(1);
  EXPECT_BOX(ScreenBox(*cells[4]), 450, 225, 550, 275);  // the fourth shown cell: row 3
}

TEST_F(LayoutTest, HiddenBranchesAreNotLaidOut) {
  MakePanel();
  RectTransform* a = Child("A");
  Frames(1);
  EXPECT_TRUE(a->laidOut());
  panel->gameObject()->SetActive(false);
  Frames(1);
  EXPECT_FALSE(a->laidOut());
  panel->gameObject()->SetActive(true);
  canvas->SetEnabled(false);
  Frames(1);
  EXPECT_FALSE(a->laidOut());
  EXPECT_FALSE(IsUnderEnabledCanvas(a->gameObject()));
}

TEST_F(LayoutTest, FillAmountCutsTheImage) {
  MakePanel();
  auto* img = GameObject::Create("Bar", panel->transform())->AddComponent<Image>();
  img->rectTransform()->sizeDelta = {200, 100};  // local rect x -100..100, y -50..50
  img->type = Image::Type::Filled;
  struct Case {
    const char* name;
    Image::FillMethod method;
    int origin;
    float amount;
    bool clockwise;
    Box expect;
  } cases[] = {
      {"left quarter", Image::FillMethod::Horizontal, 0, 0.25f, true, {-100, -50, -50, 50}},
      {"right quarter", Image::FillMethod::Horizontal, 1, 0.25f, true, {50, -50, 100, 50}},
      {"bottom half", Image::FillMethod::Vertical, 0, 0.5f, true, {-100, -50, 100, 0}},
      {"top tenth", Image::FillMethod::Vertical, 1, 0.1f, true, {-100, 40, 100, 50}},
      {"over full is full", Image::FillMethod::Horizontal, 0, 1.5f, true, {-100, -50, 100, 50}},
      {"radial quarter from the top, clockwise", Image::FillMethod::Radial360, 2, 0.25f, true, {0, 0, 100, 50}},
      {"radial quarter from the top, anticlockwise", Image::FillMethod::Radial360, 2, 0.25f, false, {-100, 0, 0, 50}},
      {"radial half from the bottom", Image::FillMethod::Radial360, 0, 0.5f, true, {-100, -50, 0, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    img->fillClockwise = c.clockwise;
    Frames(1);
    const UIMesh& m = img->mesh();
    ASSERT_FALSE(m.vertices.empty());
    EXPECT_BOX(MeshBox(m), c.expect.x0, c.expect.y0, c.expect.x1, c.expect.y1);
  }
  img->fillAmount = 0;
  Frames(1);
  EXPECT_TRUE(img->mesh().vertices.empty());
  EXPECT_TRUE(img->mesh().indices.empty());
}

// Paints the bottom vertices black and the top ones white, as a text gradient would.
class TwoTone : public BaseMeshEffect {
  WL_COMPONENT(TwoTone, BaseMeshEffect)
 public:
  int runs = 0;
  void ModifyMesh(UIMesh& m) override {
    ++runs;
    if (m.vertices.empty()) return;
    float lo = m.vertices[0].position.y, hi = lo;
    for (auto& v : m.vertices) lo = std::min(lo, v.position.y), hi = std::max(hi, v.position.y);
    for (auto& v : m.vertices) v.color = v.position.y > (lo + hi) * 0.5f ? Color32(255, 255, 255) : Color32(0, 0, 0);
  }
};
WL_REGISTER(TwoTone) {}

TEST_F(LayoutTest, TextLaysOutLinesAndMeshEffectsRewriteItsColours) {
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Label", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [300, 200]}},
      {"type": "Text", "fields": {"text": "Coins", "fontSize": 40, "alignment": 2, "color": [1, 0, 0]}},
      {"type": "TwoTone"}]}]}]})"));
  auto* text = Get<Text>("Canvas/Label");
  auto* fx = Get<TwoTone>("Canvas/Label");
  ASSERT_TRUE(text && fx);
  Frames(1);
  Box one = MeshBox(text->mesh());
  EXPECT_EQ(text->mesh().vertices.size(), 5u * 4u);  // a quad per visible glyph
  EXPECT_NEAR(one.x1, 150, 4);                       // upper right: ends at the right edge
  EXPECT_GT(one.y1, 100 - 40);                       // and starts at the top
  EXPECT_NEAR(text->preferredSize().y, 40, 0.01f);
  // The later languages' letters are in the font (not drawn as the fallback glyph).
  if (!ImGuiLayer::usingFallbackFont()) {
    for (ImWchar c : {0xE9, 0xE0, 0xF1, 0xFC, 0xDF, 0xC7}) {
      EXPECT_TRUE(ImGuiLayer::WidgetFont(40)->FindGlyphNoFallback(c)) << c;
    }
  }

  // Steady frames rebuild nothing; a change rebuilds once and the effect runs on it. (A presenter
  // makes the frames draw as they do in a window; headless frames build meshes only on demand.)
  ImGuiLayer::Presenter() = [](ImDrawData*) {};
  int builds = text->rebuildCount(), runs = fx->runs;
  Frames(5);
  EXPECT_EQ(text->rebuildCount(), builds);
  text->SetText("Coins and more coins to wrap");
  Frames(1);
  EXPECT_EQ(text->rebuildCount(), builds + 1);
  EXPECT_EQ(fx->runs, runs + 1);
  Box two = MeshBox(text->mesh());
  EXPECT_LT(two.y0, one.y0 - 30);  // wrapped onto more lines
  bool black = false, white = false;
  for (auto& v : text->mesh().vertices) {
    black |= v.color == Color32(0, 0, 0);
    white |= v.color == Color32(255, 255, 255);
  }
  EXPECT_TRUE(black && white);

  // Switching the effect off rebuilds with the plain colour.
  fx->SetEnabled(false);
  Frames(1);
  for (auto& v : text->mesh().vertices) EXPECT_EQ(v.color, Color32(255, 0, 0));
  ImGuiLayer::Presenter() = nullptr;
}

// A shadow draws the glyphs again behind the text, offset and in its colour; an outline four times.
TEST_F(LayoutTest, ShadowAndOutlineDrawTheGlyphsAgainBehindTheText) {
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Shadowed", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [300, 80]}},
      {"type": "Text", "fields": {"text": "Go", "fontSize": 40, "color": [1, 1, 0]}},
      {"type": "Shadow", "fields": {"effectDistance": [3, -3]}}]},
    {"name": "Outlined", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [300, 80]}},
      {"type": "Text", "fields": {"text": "Go", "fontSize": 40, "color": [1, 1, 0]}},
      {"type": "Shadow", "fields": {"outline": true, "effectColor": [0, 0, 1, 1]}}]}]}]})"));
  Frames(1);
  const UIMesh& shadowed = Get<Text>("Canvas/Shadowed")->mesh();
  const UIMesh& outlined = Get<Text>("Canvas/Outlined")->mesh();
  ASSERT_EQ(shadowed.vertices.size(), 2u * 2u * 4u);  // two glyphs, once behind and once in front
  ASSERT_EQ(outlined.vertices.size(), 5u * 2u * 4u);
  ASSERT_EQ(shadowed.indices.size(), 2u * 2u * 6u);
  const size_t n = 2 * 4;
  for (size_t i = 0; i < n; ++i) {
    const UIVertex& behind = shadowed.vertices[i];
    const UIVertex& front = shadowed.vertices[i + n];
    EXPECT_EQ(front.color, Color32(255, 255, 0));
    EXPECT_EQ(behind.color, Color32(0, 0, 0, 204));
    EXPECT_NEAR(behind.position.x - front.position.x, 3.0f, 1e-4f);
    EXPECT_NEAR(behind.position.y - front.position.y, -3.0f, 1e-4f);
  }
  // The glyphs in front come last, so they are drawn over the copies.
  EXPECT_EQ(outlined.vertices[4 * n].color, Color32(255, 255, 0));
  EXPECT_EQ(outlined.vertices[0].color, Color32(0, 0, 255));
  EXPECT_EQ(outlined.indices.front(), 0u);
  EXPECT_GE(outlined.indices.back(), 4u * n);
}

TEST_F(LayoutTest, TextChangesAreReportedOnceWithTheObjectPath) {
  std::vector<std::pair<std::string, std::string>> seen;
  EngineEvents::Get().textChanged.push_back(
      [&](const std::string& p, const std::string& t) { seen.emplace_back(p, t); });
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Score", "components": [{"type": "Text", "fields": {"text": "0"}}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Text", "fields": {"text": "start"}}]}]}]})"));
  Frames(1);
  EXPECT_TRUE(seen.empty());  // the scene's own texts are not changes
  auto* score = Get<Text>("Canvas/Score");
  score->SetText("10");
  score->SetText("10");
  score->text = "20";  // a direct write shows at the next frame
  EXPECT_EQ(seen.size(), 1u);
  Frames(1);
  // Code may set a label on a panel that has never been shown.
  auto* hidden = GameObject::Find("Canvas")->transform()->Find("Hidden")->gameObject()->GetComponent<Text>();
  hidden->SetText("set while hidden");
  Frames(1);
  std::vector<std::pair<std::string, std::string>> want = {
      {"Canvas/Score", "10"}, {"Canvas/Score", "20"}, {"Canvas/Hidden", "set while hidden"}};
  EXPECT_EQ(seen, want);
  // A dump of a text reference shows its text.
  ASSERT_TRUE(Text::StaticType().dumpText);
  EXPECT_EQ(Text::StaticType().dumpText(*score), "20");
}

TEST_F(LayoutTest, DrawDataCarriesWidgetsAtTheirScreenPlaceAndColour) {
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Red", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                           "anchoredPosition": [100, -50], "sizeDelta": [200, 100]}},
      {"type": "Image", "fields": {"color": [1, 0, 0, 1]}},
      {"type": "Button"}]}]}]})"));
  int presented = 0;
  std::vector<ImVec2> red;
  ImGuiLayer::Presenter() = [&](ImDrawData* d) {
    ++presented;
    red.clear();
    for (int l = 0; l < d->CmdListsCount; ++l)
      for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
        if (v.col == IM_COL32(255, 0, 0, 255)) red.push_back(v.pos);
  };
  Frames(2);
  ImGuiLayer::Presenter() = nullptr;
  EXPECT_EQ(presented, 2);
  ASSERT_EQ(red.size(), 4u);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (ImVec2 p : red) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  // ImGui counts y downwards from the top: 100 px in, 50 px down, 200x100.
  EXPECT_FLOAT_EQ(x0, 100);
  EXPECT_FLOAT_EQ(y0, 50);
  EXPECT_FLOAT_EQ(x1, 300);
  EXPECT_FLOAT_EQ(y1, 150);

  // A non-interactable button shows its disabled tint.
  Get<Button>("Canvas/Red")->interactable = false;
  ImGuiLayer::Presenter() = [&](ImDrawData* d) {
    red.clear();
    for (int l = 0; l < d->CmdListsCount; ++l)
      for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
        if (v.col == IM_COL32(199, 0, 0, 128)) red.push_back(v.pos);
  };
  Frames(1);
  ImGuiLayer::Presenter() = nullptr;
  EXPECT_EQ(red.size(), 4u);
}

}  // namespace
}  // namespace wl::test
