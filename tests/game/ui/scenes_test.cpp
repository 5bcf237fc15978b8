// The generated start-up and menu scenes load and hold what the menus rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Scene.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class MenuScenes : public EngineTest {};

TEST_F(MenuScenes, StartupAndHomeLoad) {
  Application::SetAssetsPath(WL_SOURCE_DIR "/assets");
  std::string err;
  ASSERT_TRUE(SceneManager::LoadSceneFile("scenes/startup.json", "startup", 0, &err)) << err;
  ASSERT_TRUE(SceneManager::LoadSceneFile("scenes/home.json", "home", 1, &err)) << err;
  Frames(3);
  // The shipped scenes name no catalogue address: the promo handlers say so and send nothing.
  // The main menu's ad caller announces itself when its panel shows.
  int noAddress = 0, adCallers = 0;
  for (auto& l : logs) {
    if (l == "SelfCrossPromo: no catalogue address is set" || l == "MoreAppsPage: no catalogue address is set")
      ++noAddress;
    else if (l == "ShowAd")
      ++adCallers;
    else
      ADD_FAILURE() << l;
  }
  EXPECT_EQ(noAddress, 2);
  EXPECT_EQ(adCallers, 1);
}

// A scene parses only the templates it reaches, so the ones a race would use later (every bike and
// level the game scene names) are checked here instead: each shipped template parses.
TEST_F(MenuScenes, EveryShippedTemplateParses) {
  Application::SetAssetsPath(WL_SOURCE_DIR "/assets");
  const std::filesystem::path root = WL_SOURCE_DIR "/assets";
  int parsed = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / "prefabs")) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    const std::string rel = std::filesystem::relative(e.path(), root).string();
    try {
      EXPECT_TRUE(Prefab::Load(rel)) << rel;
      ++parsed;
    } catch (const SceneError& err) {
      ADD_FAILURE() << err.what();
    }
  }
  EXPECT_GT(parsed, 63);  // at least the bikes and levels the game scene names
}

// The sign over a chest shows what it holds: the course's own coin, not a blank board.
TEST_F(MenuScenes, TheChestsSignIsTheCoursesCoin) {
  auto read = [](const char* rel) {
    std::ifstream in(std::string(WL_SOURCE_DIR "/assets/") + rel);
    return nlohmann::json::parse(in);
  };
  auto child = [](const nlohmann::json& o, const std::string& name) -> const nlohmann::json* {
    if (const auto kids = o.find("children"); kids != o.end())
      for (const auto& c : *kids)
        if (c.value("name", "") == name) return &c;
    return nullptr;
  };
  auto shapes = [](const nlohmann::json* o) {
    if (o)
      for (const auto& c : o->value("components", nlohmann::json::array()))
        if (c.value("type", "") == "SceneryMesh") return c["fields"]["shapes"];
    return nlohmann::json();
  };
  const nlohmann::json chest = read("prefabs/race/chest.json")["root"];
  const nlohmann::json coin = read("prefabs/race/coin.json")["root"];
  const nlohmann::json* banner = child(chest, "Banner");
  ASSERT_NE(banner, nullptr);
  ASSERT_EQ(banner->value("children", nlohmann::json::array()).size(), 1u);
  const nlohmann::json face = shapes(child(coin, "Disc"));
  ASSERT_FALSE(face.is_null());
  EXPECT_EQ(shapes(&(*banner)["children"][0]), face);
}

}  // namespace
}  // namespace wl::test
