// The whole loop through the executable, headless with the autopilot: a fresh install, the gate,
// mode 1, level 0, the showroom, the race, the complete panel, the next level and home again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

TEST(FullLoop, FreshInstallToARaceAndBackHome) {
  const auto dir = std::filesystem::temp_directory_path() / ("wl_full_loop_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string trace = (dir / "trace.jsonl").string();
  const std::string cmd = std::string("\"") + WL_WAKELINE + "\" --headless --autopilot --quiet --data-dir \"" +
                          (dir / "data").string() +
                          "\" --script \"" WL_SOURCE_DIR "/tests/scripts/menus/full_loop.json\" --trace \"" + trace +
                          "\" --seconds 120 --config \"" WL_SOURCE_DIR "/tests/scripts/offline.json\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  std::vector<json> lines;
  std::ifstream in(trace);
  for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
  std::vector<std::string> scenes;
  std::vector<json> prefs;
  json complete, menu;
  for (auto& l : lines) {
    EXPECT_NE(l["type"], "error") << l.dump();
    if (l["type"] == "scene") scenes.push_back(l["name"]);
    if (l["type"] == "prefs") prefs.push_back(l["values"]);
    if (l["type"] == "dump" && l["component"] == "GameManager") complete = l["fields"]["missionCompletePanel"];
    if (l["type"] == "dump" && l["component"] == "MainMenu") menu = l["fields"];
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"startup", "home", "game", "game", "home"}));
  ASSERT_EQ(prefs.size(), 8u);
  for (auto& [k, v] : prefs[0].items()) EXPECT_TRUE(v.is_null()) << k;  // a fresh install
  EXPECT_EQ(prefs[1]["PrivacyPolicy"], 1);
  EXPECT_EQ(prefs[1]["Coins"], 2500);  // the first daily prize
  EXPECT_EQ(prefs[2]["Mode"], 1);
  EXPECT_EQ(prefs[3]["CurrentLevel"], 0);
  EXPECT_EQ(prefs[4]["CurrentVehicle"], 0);
  // The level is won: the next one opens and the reward and the coins picked up are paid.
  EXPECT_TRUE(complete.value("active", false)) << complete.dump();
  EXPECT_EQ(prefs[5]["LevelsUnlockedWaypoints"], 1);
  EXPECT_GE(prefs[5]["Coins"].get<int>(), 2500 + 500);
  EXPECT_GT(prefs[5]["GameTime"].get<int>(), 10);
  EXPECT_EQ(prefs[6]["CurrentLevel"], 1);
  // Home again, the menu shows the balance the store holds.
  EXPECT_GE(prefs[7]["Coins"].get<int>(), prefs[5]["Coins"].get<int>());
  EXPECT_GE(prefs[7]["GameTime"].get<int>(), prefs[5]["GameTime"].get<int>());
  EXPECT_EQ(menu["coinsText"], std::to_string(prefs[7]["Coins"].get<int>()));
  EXPECT_TRUE(menu["mainPanel"]["active"].get<bool>());
  EXPECT_FALSE(menu["policyPanel"]["active"].get<bool>());
  std::filesystem::remove_all(dir);
}

}  // namespace
