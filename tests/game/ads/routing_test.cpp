// The reward routing with a race controller alive: it gets the reward even when a coin store also
// exists, once per approved reward.
#include <gtest/gtest.h>

#include "game/ads/Lovin_KVX.h"
#include "game/race/GameManager.h"
#include "game/race/RaceFixture.h"
#include "game/ui/Store.h"
#include "platform/core/Application.h"

namespace wl::test {
namespace {

class RewardRouting : public RaceTest {
 protected:
  void SetUp() override {
    Application::SetSetting("reachability", "local");
    RaceTest::SetUp();
  }
  void TearDown() override {
    RaceTest::TearDown();
    Application::SetSetting("reachability", "");
  }
};

TEST_F(RewardRouting, ApprovedRewardInTheRaceGoesToTheRaceControllerNotTheStore) {
  ASSERT_TRUE(StartRace(1, 0, 0, 2,
                        {Json::parse(R"({"name": "CoinStore", "components": [{"type": "Store"}]})"),
                         Json::parse(R"({"name": "Lovin", "components": [{"type": "Lovin_KVX"}]})")}));
  Frames(2);
  auto* store = FindObjectOfType<Store>();
  auto* lovin = FindObjectOfType<Lovin_KVX>();
  ASSERT_TRUE(store && lovin && gm());
  store->currentReward = 4;
  gm()->outcome().currentReward = 1;  // the added time
  const int coins = DatabaseManager::instance->GetCoins();
  lovin->onAppLovinEventReceived("REWARDAPPROVEDINFO|1|coins");
  EXPECT_TRUE(gm()->clock().isTimeAdded);
  EXPECT_EQ(gm()->clock().timeLeft, 60);
  EXPECT_EQ(DatabaseManager::instance->GetCoins(), coins);  // the store paid nothing
  EXPECT_TRUE(LogContains("Reward Received"));
}

}  // namespace
}  // namespace wl::test
