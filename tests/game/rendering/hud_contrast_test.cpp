// The race screen's guides against what is behind them, measured on drawn pictures: the next-gate
// arrow (the vehicle template's own), the missed-gate notice and the split (the race scene's) over water,
// sand and sky in the colours they have on the race screen. Each figure is a contrast ratio as
// accessibility guidelines count it, (L1 + 0.05) / (L2 + 0.05) of relative luminances: at least 3
// for a shape that must be seen, 4.5 for text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const uint8_t* p) {
  return 0.2126 * Linear(p[0] / 255.0) + 0.7152 * Linear(p[1] / 255.0) + 0.0722 * Linear(p[2] / 255.0);
}
double Ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The first object of that name in a scene or template file.
nlohmann::json FindIn(const nlohmann::json& o, const std::string& name) {
  if (o.is_object() && o.value("name", "") == name) return o;
  if (o.is_object())
    for (const char* k : {"children", "objects"})
      if (o.contains(k))
        for (const auto& c : o[k])
          if (auto f = FindIn(c, name); !f.is_null()) return f;
  return nullptr;
}
nlohmann::json FromAsset(const std::string& file, const std::string& name) {
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/" + file);
  const nlohmann::json doc = nlohmann::json::parse(in);
  return FindIn(doc.contains("root") ? doc["root"] : doc, name);
}

class HudContrastTest : public EngineTest {
 protected:
  static constexpr int kW = 640, kH = 360;
  void SetUp() override {
    Screen::width = kW;
    Screen::height = kH;
    EngineTest::SetUp();
    std::string error;
    ASSERT_TRUE(RenderSystem::Get().StartOffscreen(true, error)) << error;
  }
  void TearDown() override {
    EngineTest::TearDown();
    RenderSystem::Get().StopGL();
    Screen::width = 1280;
    Screen::height = 720;
  }
  // The arrow in front of a chase camera and the notice on a canvas, over a backdrop of one colour.
  void Draw(const Color& backdrop, std::vector<uint8_t>& px) {
    nlohmann::json arrow = FromAsset("prefabs/vehicles/vehicle_0.json", "Arrow");
    nlohmann::json notice = FromAsset("scenes/game.json", "MissedGate");
    nlohmann::json split = FromAsset("scenes/game.json", "SplitNotice");
    ASSERT_FALSE(arrow.is_null() || notice.is_null() || split.is_null());
    arrow["position"] = {0, 0, 0};
    notice["active"] = true;
    split["active"] = true;
    for (auto& c : split["components"])
      if (c["type"] == "Text") c["fields"]["text"] = "0.0 s";  // white: the split told level
    nlohmann::json scene = {{"name", "test"}, {"objects", nlohmann::json::array()}};
    scene["objects"].push_back(nlohmann::json::parse(
        R"({"name": "Sun", "rotation": [40, -30, 0], "components": [{"type": "Light", "fields": {"type": 1}}]})"));
    nlohmann::json eye = nlohmann::json::parse(R"({"name": "Eye", "tag": "MainCamera", "position": [0, 1.2, -4.5],
      "components": [{"type": "Camera", "fields": {"clearFlags": 2, "fieldOfView": 40}}]})");
    eye["components"][0]["fields"]["backgroundColor"] = {backdrop.r, backdrop.g, backdrop.b, 1};
    scene["objects"].push_back(eye);
    scene["objects"].push_back(arrow);
    scene["objects"].push_back({{"name", "Canvas"},
                                {"components", {{{"type", "Canvas"}, {"fields", {{"expand", true}}}}}},
                                {"children", {notice, split}}});
    WriteAsset("scenes/test.json", scene.dump());
    Application::SetAssetsPath(std::string(WL_SOURCE_DIR) + "/assets");
    std::string error;
    ASSERT_TRUE(SceneManager::LoadSceneFile((dir_ / "scenes/test.json").string(), "test", 0, &error)) << error;
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    cam->transform()->LookAt(Vector3{0, 0.1f, 0.2f});
    Frames(3);
    int w = 0, h = 0;
    ASSERT_TRUE(RenderSystem::Get().ReadScreen(px, w, h, error)) << error;
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
  }
};

TEST_F(HudContrastTest, TheArrowAndTheMissedGateNoticeStandOutOverWaterSandAndSky) {
  // Read off race-screen pictures of checkpoint level 19 at the start.
  struct Backdrop {
    const char* name;
    Color color;
  } backdrops[] = {
      {"open water", {0.13f, 0.37f, 0.55f, 1}}, {"bright water", {0.55f, 0.7f, 0.88f, 1}},
      {"sand", {0.88f, 0.85f, 0.67f, 1}},       {"sky", {0.67f, 0.77f, 0.91f, 1}},
      {"high sky", {0.16f, 0.4f, 0.8f, 1}},     {"cloud", {1.0f, 1.0f, 1.0f, 1}},
  };
  for (const Backdrop& b : backdrops) {
    std::vector<uint8_t> px;
    Draw(b.color, px);
    if (HasFatalFailure()) return;
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * kW + x) * 4]; };
    const double back = Luminance(at(2, kH - 3));  // a corner: nothing but the backdrop
    // The arrow: every pixel of the middle that is not the backdrop, as its green face, its light
    // rim and its dark rim; it stands out by whichever differs most from the backdrop.
    double sum[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    for (int y = kH / 3; y < kH; ++y)
      for (int x = kW / 4; x < 3 * kW / 4; ++x) {
        const uint8_t* p = at(x, y);
        const uint8_t* c = at(2, kH - 3);
        if (std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]) < 24) continue;
        const double l = Luminance(p);
        const int part = p[1] > p[0] + 60 && p[1] > p[2] + 30 ? 0 : l > back ? 1 : 2;
        sum[part] += l, ++count[part];
      }
    ASSERT_GT(count[0], 50) << b.name << ": the arrow's face is not in the picture";
    double arrow = 0;
    for (int part = 0; part < 3; ++part)
      if (count[part] >= 20) arrow = std::max(arrow, Ratio(sum[part] / count[part], back));
    // The notice: its text's brightest pixels against its band, at the band's top row of pixels
    // above the text (the band over the backdrop).
    const int bandTop = kH / 2 - static_cast<int>((200 + 32) * kH / 720.0) + 2;
    const double band = Luminance(at(kW / 2, bandTop));
    double text = 0;
    for (int y = bandTop; y < bandTop + static_cast<int>(60 * kH / 720.0); ++y)
      for (int x = kW / 2 - 180; x < kW / 2 + 180; ++x) text = std::max(text, Luminance(at(x, y)));
    const double notice = Ratio(text, band);
    // The split notice (under the timer, no band): its white text against the darkest pixel of its
    // outline, which is what separates it from a bright sky.
    const int splitTop = static_cast<int>((112 - 28) * kH / 720.0),
              splitBottom = static_cast<int>((112 + 28) * kH / 720.0);
    double splitText = 0, splitEdge = 1;
    for (int y = splitTop; y < splitBottom; ++y)
      for (int x = kW / 2 - 60; x < kW / 2 + 60; ++x) {
        splitText = std::max(splitText, Luminance(at(x, y)));
        splitEdge = std::min(splitEdge, Luminance(at(x, y)));
      }
    const double splitRatio = Ratio(splitText, splitEdge);
    RecordProperty(std::string("split_over_") + b.name, std::to_string(splitRatio));
    EXPECT_GE(splitRatio, 4.5) << b.name;
    RecordProperty(std::string("arrow_over_") + b.name, std::to_string(arrow));
    RecordProperty(std::string("notice_over_") + b.name, std::to_string(notice));
    std::printf("%-13s arrow %.2f:1  notice %.2f:1  split %.2f:1\n", b.name, arrow, notice, splitRatio);
    EXPECT_GE(arrow, 3.0) << b.name;
    EXPECT_GE(notice, 4.5) << b.name;
  }
}

}  // namespace
}  // namespace wl::test
