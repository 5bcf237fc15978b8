// The player's text size: every label follows it down, and up only as far as its box holds it.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiTest.h"

namespace wl::test {
namespace {

class TextScaleTest : public UiTest {
 protected:
  void TearDown() override {
    Text::SetTextScale(1.0f);
    UiTest::TearDown();
  }
  static std::string Label(const char* name, const char* text, int w, int h, const char* extra = "") {
    return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform", "fields": {
        "sizeDelta": [)" +
           std::to_string(w) + ", " + std::to_string(h) + R"(]}}, {"type": "Text", "fields": {"text": ")" + text +
           R"(", "fontSize": 20}})" + extra + "]}";
  }
};

TEST_F(TextScaleTest, LabelsShrinkWithTheSizeAndGrowOnlyAsFarAsTheirBoxHolds) {
  // Roomy: 1.5 times the text fits. Snug: the text fits its box at its own size with a little to
  // spare, not at 1.5 times. Tight: no room at all. On a button: 8 px kept each side.
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                        Label("Roomy", "Speed", 400, 100) + "," + Label("Snug", "Checkpoints", 150, 26) + "," +
                        Label("Tight", "Checkpoints", 118, 20) + "," +
                        Label("OnButton", "Go", 60, 40, R"(, {"type": "Image"}, {"type": "Button"})") + "]}]}"));
  Frames(1);
  auto* roomy = Get<Text>("Canvas/Roomy");
  auto* snug = Get<Text>("Canvas/Snug");
  auto* tight = Get<Text>("Canvas/Tight");
  auto* onButton = Get<Text>("Canvas/OnButton");
  ASSERT_TRUE(roomy && snug && tight && onButton);
  ASSERT_LE(tight->Measure("Checkpoints", 1e9f).width, 118.0f);  // the box holds its own size
  struct Case {
    float scale;
    int roomy, snugAtLeast, snugBelow, tight;
  } cases[] = {
      {1.0f, 20, 20, 21, 20},
      {0.8f, 16, 16, 17, 16},
      {1.25f, 25, 21, 26, 20},
      {1.5f, 30, 21, 30, 20},
  };
  for (const Case& c : cases) {
    Text::SetTextScale(c.scale);
    EXPECT_EQ(roomy->ShownFontSize("Speed", {400, 100}), c.roomy) << c.scale;
    const int s = snug->ShownFontSize("Checkpoints", {150, 26});
    EXPECT_GE(s, c.snugAtLeast) << c.scale;
    EXPECT_LT(s, c.snugBelow) << c.scale;
    EXPECT_EQ(tight->ShownFontSize("Checkpoints", {118, 20}), c.tight) << c.scale;
    // Whatever size it takes, a grown label keeps 6 px each side, a button's 8 px.
    if (c.scale > 1.0f) {
      const Text::Extent e = snug->MeasureShown("Checkpoints", {150, 26});
      EXPECT_LE(e.width + 12.0f, 150.5f) << c.scale;
      EXPECT_LE(e.height, 26.5f) << c.scale;
      const Text::Extent b = onButton->MeasureShown("Go", {60, 40});
      EXPECT_LE(b.width + 16.0f, 60.5f) << c.scale;
    }
  }
  // Values no setting holds fall back into the range.
  for (auto [given, kept] : {std::pair{0.1f, 0.8f}, {3.0f, 1.5f}, {std::nanf(""), 1.0f}, {INFINITY, 1.0f}}) {
    Text::SetTextScale(given);
    EXPECT_EQ(Text::textScale(), kept) << given;
  }
}

TEST_F(TextScaleTest, AChangedSizeRebuildsTheLabelsDrawnMesh) {
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                        Label("Roomy", "Speed", 400, 100) + "]}]}"));
  auto vertices = [] {
    UISystem::Get().EnsureDrawData();
    const ImDrawData* d = ImGui::GetDrawData();
    float minX = 1e9f, maxX = -1e9f;
    for (int l = 0; d && l < d->CmdListsCount; ++l)
      for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
        minX = std::min(minX, v.pos.x), maxX = std::max(maxX, v.pos.x);
    return maxX - minX;
  };
  Frames(1);
  const float usual = vertices();
  Text::SetTextScale(1.5f);
  Frames(1);
  EXPECT_NEAR(vertices(), usual * 1.5f, usual * 0.1f);
  Text::SetTextScale(1.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(vertices(), usual);
}

}  // namespace
}  // namespace wl::test
