// Rewarded videos end to end through the executable, headless: the coin store's run of five videos,
// the double reward of a checkpoint level and the add-time offer of a free ride, each watched on
// the local ad service's video card and closed (or skipped) by the script.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct GameRun {
  std::vector<json> lines;
  std::vector<json> Of(const std::string& type) const {
    std::vector<json> out;
    for (auto& l : lines)
      if (l["type"] == type) out.push_back(l);
    return out;
  }
  std::vector<std::string> TextsAt(const std::string& path) const {
    std::vector<std::string> out;
    for (auto& l : Of("text"))
      if (l["path"] == path) out.push_back(l["text"]);
    return out;
  }
  int Logged(const std::string& text) const {
    int n = 0;
    for (auto& l : Of("log")) n += l["text"] == text;
    return n;
  }
};

// Runs the game from the menu scene with the settings and the script's steps.
GameRun RunGame(const std::string& name, const json& settings, const json& steps, double seconds) {
  const auto dir = std::filesystem::temp_directory_path() / ("wl_ads_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "config.json") << settings.dump();
  std::ofstream(dir / "script.json") << json{{"steps", steps}}.dump();
  const std::string trace = (dir / "trace.jsonl").string();
  const std::string cmd =
      std::string("\"") + WL_WAKELINE + "\" --headless --autopilot --quiet --scene home --data-dir \"" +
      (dir / "data").string() + "\" --config \"" + (dir / "config.json").string() + "\" --script \"" +
      (dir / "script.json").string() + "\" --trace \"" + trace + "\" --seconds " + std::to_string(seconds);
  GameRun r;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(trace);
  for (std::string l; std::getline(in, l);) r.lines.push_back(json::parse(l));
  for (auto& l : r.lines) EXPECT_NE(l["type"], "error") << l.dump();
  std::filesystem::remove_all(dir);
  return r;
}

json Watch(double video) {
  // The video runs to its end; Close is there only then.
  return json{{"after", video + 0.2}, {"click", "HouseAdCard.Close"}};
}

TEST(RewardedVideo, CoinPackTwoPaysOnceAfterFiveVideos) {
  json steps =
      json::array({{{"t", 1}, {"click", "MainMenu.AcceptPolicy"}}, {{"after", 0.2}, {"click", "MainMenu.OpenStore"}}});
  for (int i = 0; i < 5; ++i) {
    steps.push_back({{"after", 0.7}, {"click", "Store.RewardCoinPack2"}});  // the next ad has loaded
    steps.push_back(Watch(1));
    steps.push_back({{"after", 0.1}, {"prefs_dump", {"Coins", "Video2Count"}}});
  }
  // A skipped video gives nothing.
  steps.push_back({{"after", 0.7}, {"click", "Store.RewardCoinPack2"}});
  steps.push_back({{"after", 0.3}, {"click", "HouseAdCard.Skip"}});
  steps.push_back({{"after", 0.1}, {"prefs_dump", {"Coins", "Video2Count"}}});
  steps.push_back({{"quit", true}});
  GameRun r = RunGame("store", {{"adVideoSeconds", 1}, {"reachability", "local"}}, steps, 60);

  EXPECT_EQ(r.TextsAt("Canvas/StorePanel/Packs/Pack2/Progress"),
            (std::vector<std::string>{"0 / 5", "1 / 5", "2 / 5", "3 / 5", "4 / 5", "0 / 5"}));
  const auto prefs = r.Of("prefs");
  ASSERT_EQ(prefs.size(), 6u);
  // The daily prize is not claimed here, so only the fifth video changes the balance.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(prefs[i]["values"]["Coins"].is_null()) << i;
  EXPECT_EQ(prefs[4]["values"]["Coins"], 5000);
  EXPECT_EQ(prefs[4]["values"]["Video2Count"], 0);
  EXPECT_EQ(prefs[5]["values"]["Coins"], 5000);
  EXPECT_EQ(prefs[5]["values"]["Video2Count"], 0);
  EXPECT_EQ(r.Logged("Reward Received"), 5);
  const auto toasts = r.TextsAt("Toast");
  // What the player reads comes from the translation table, spelt correctly.
  EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "Reward added!"), 5);
}

// Through the menus to checkpoint level 0 with the AdMob network not filling, so no interstitial
// covers the selection screens and the videos come from the video-ad network.
json ToCheckpointLevel() {
  return json::array({{{"t", 1}, {"click", "MainMenu.AcceptPolicy"}},
                      {{"after", 0.2}, {"click", "MainMenu.Play"}},
                      {{"after", 0.2}, {"click", "ModeSelection.SelectMode"}, {"arg", 1}},
                      {{"after", 0.5}, {"click", "LevelSelection.SelectLevel"}, {"arg", 0}},
                      {{"after", 0.5}, {"click", "VehicleSelection.Continue"}}});
}

TEST(RewardedVideo, DoubleRewardDoublesTheLevelRewardOnce) {
  json steps = ToCheckpointLevel();
  steps.push_back({{"t", 40}, {"prefs_dump", {"Coins"}}});
  steps.push_back(
      {{"t", 40}, {"dump", "GameManager"}, {"fields", {"coinsEarned", "levelReward", "missionCompletePanel"}}});
  steps.push_back({{"t", 40}, {"click", "GameManager.DoubleReward"}});
  steps.push_back({{"after", 0.5}, {"dump", "GameManager"}, {"fields", {"doubleRewardButton"}}});
  steps.push_back(Watch(1));
  steps.push_back({{"after", 0.2}, {"prefs_dump", {"Coins"}}});
  steps.push_back({{"after", 0.1}, {"dump", "GameManager"}, {"fields", {"doubleRewardButton"}}});
  steps.push_back({{"quit", true}});
  GameRun r = RunGame("double", {{"adFill.admob", "0"}, {"adVideoSeconds", 1}, {"reachability", "local"}}, steps, 80);

  const auto prefs = r.Of("prefs");
  const auto dumps = r.Of("dump");
  ASSERT_EQ(prefs.size(), 2u);
  ASSERT_EQ(dumps.size(), 3u);
  const json& at40 = dumps[0]["fields"];
  ASSERT_TRUE(at40["missionCompletePanel"]["active"].get<bool>()) << at40.dump();
  const int earned = at40["coinsEarned"], reward = at40["levelReward"];
  EXPECT_GT(reward, 0);
  EXPECT_EQ(prefs[1]["values"]["Coins"].get<int>() - prefs[0]["values"]["Coins"].get<int>(), earned + reward);
  // The card covered the panel while it played; the offer is gone once paid.
  EXPECT_TRUE(dumps[1]["fields"]["doubleRewardButton"]["active"].get<bool>());
  EXPECT_FALSE(dumps[2]["fields"]["doubleRewardButton"]["active"].get<bool>());
  EXPECT_EQ(r.Logged("GameManager Rewarded"), 1);
  EXPECT_EQ(r.Logged("The ad was successfully shown."), 1);
}

TEST(RewardedVideo, AddTimeOfferAddsSixtySecondsAndTheRaceGoesOn) {
  json steps =
      json::array({{{"t", 1}, {"click", "MainMenu.AcceptPolicy"}},
                   {{"after", 0.2}, {"click", "MainMenu.Play"}},
                   {{"after", 0.2}, {"click", "ModeSelection.OnClickFreeMode"}},
                   {{"after", 0.5}, {"click", "VehicleSelection.Continue"}},
                   {{"t", 112}, {"dump", "GameManager"}, {"fields", {"addTimePanel", "timeLeft", "isTimeAdded"}}},
                   {{"t", 112}, {"click", "GameManager.WatchVideoToAddTime"}},
                   Watch(1),
                   {{"after", 0.1}, {"dump", "GameManager"}, {"fields", {"addTimePanel", "timeLeft", "isTimeAdded"}}},
                   {{"after", 5}, {"dump", "GameManager"}, {"fields", {"timeLeft", "isGameOver"}}},
                   {{"quit", true}}});
  GameRun r = RunGame("addtime", {{"adFill.admob", "0"}, {"adVideoSeconds", 1}, {"reachability", "local"}}, steps, 140);

  const auto dumps = r.Of("dump");
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_TRUE(dumps[0]["fields"]["addTimePanel"]["active"].get<bool>()) << dumps[0].dump();
  EXPECT_FALSE(dumps[0]["fields"]["isTimeAdded"].get<bool>());
  EXPECT_FALSE(dumps[1]["fields"]["addTimePanel"]["active"].get<bool>());
  EXPECT_TRUE(dumps[1]["fields"]["isTimeAdded"].get<bool>());
  const double left = dumps[1]["fields"]["timeLeft"].get<double>();
  EXPECT_GT(left, 58);
  EXPECT_LE(left, 60);
  EXPECT_LE(dumps[2]["fields"]["timeLeft"].get<double>(), left - 4);  // the timer runs again
  EXPECT_FALSE(dumps[2]["fields"]["isGameOver"].get<bool>());
}

// The game end's caller walks the table: AdMob does not fill, so the video-ad network's interstitial
// shows; the loading screen's wait stands still under it and the next level loads after the close.
TEST(Interstitial, GameEndShowsOneAndTheNextLevelLoadsAfterIt) {
  json steps = ToCheckpointLevel();
  steps.push_back({{"t", 40}, {"click", "GameManager.Next"}});
  steps.push_back({{"after", 1.5}, {"prefs_dump", {"AdsShow"}}});
  steps.push_back({{"after", 3}, {"click", "HouseAdCard.Close"}});
  steps.push_back({{"after", 3}, {"prefs_dump", {"CurrentLevel"}}});
  steps.push_back({{"quit", true}});
  GameRun r = RunGame("gameend", {{"adFill.admob", "0"}, {"reachability", "local"}}, steps, 80);
  std::vector<std::string> scenes;
  for (auto& l : r.Of("scene")) scenes.push_back(l["name"]);
  EXPECT_EQ(scenes, (std::vector<std::string>{"home", "game", "game"}));
  const auto cards = r.TextsAt("HouseAdInterstitial/Close/Text");
  EXPECT_EQ(cards.size(), 1u);
  const auto prefs = r.Of("prefs");
  ASSERT_EQ(prefs.size(), 2u);
  EXPECT_EQ(prefs[0]["values"]["AdsShow"], 1);
  EXPECT_EQ(prefs[1]["values"]["CurrentLevel"], 1);
  // The second race scene loaded only after the card closed (3 s at least after it showed).
  double shown = 0, loaded = 0;
  for (auto& l : r.lines) {
    if (l["type"] == "text" && l["path"] == "HouseAdInterstitial/Close/Text") shown = l["t"];
    if (l["type"] == "scene" && shown > 0) loaded = l["t"];
  }
  EXPECT_GE(loaded - shown, 3.0);
}

}  // namespace
