// The daily and timed rewards package on its own: claim rules by calendar day, the cooldown, a
// clock moved backwards, unreadable stored values; and the addresses the menu opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/progress/DatabaseManager.h"
#include "packages/rewards/DailyRewards.h"
#include "packages/rewards/RewardsClock.h"
#include "packages/rewards/TimedRewards.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

constexpr int64_t kNoon = 1772452800;  // 2026-03-02 12:00 UTC
constexpr int64_t kDay = 86400;

class RewardsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    RewardsClock::Set(kNoon);
    ASSERT_TRUE(LoadScene(R"({"objects": [
      {"id": "d", "name": "Daily", "components": [{"type": "DailyRewards"}]},
      {"id": "t", "name": "Timed", "components": [{"type": "TimedRewards", "fields": {"cooldownSeconds": 3600,
        "rewards": [{"unit": "Coins", "reward": 250}, {"unit": "Nitro", "reward": 1}]}},
        {"type": "IntegrationTimedRewards"}]}]})"));
    daily = FindObjectOfType<DailyRewards>();
    timed = FindObjectOfType<TimedRewards>();
    DailyRewards::ClaimEvent().Subscribe(&claims, Record);
    TimedRewards::ClaimEvent().Subscribe(&timedClaims, Record);
  }
  void TearDown() override {
    DailyRewards::ClaimEvent().Unsubscribe(&claims);
    TimedRewards::ClaimEvent().Unsubscribe(&timedClaims);
    RewardsClock::Clear();
    EngineTest::TearDown();
  }
  // Claims on the given day offset and returns the day the event carried (0: no claim).
  int ClaimOn(int64_t dayOffset, int64_t seconds = 0) {
    RewardsClock::Set(kNoon + dayOffset * kDay + seconds);
    const size_t before = claims.size();
    daily->ClaimPrize();
    return claims.size() > before ? claims.back() : 0;
  }

  DailyRewards* daily = nullptr;
  TimedRewards* timed = nullptr;
  static void Record(void* list, const int& value) { static_cast<std::vector<int>*>(list)->push_back(value); }

  std::vector<int> claims, timedClaims;
};

TEST_F(RewardsTest, DailyStreakFollowsTheCalendar) {
  struct Step {
    int64_t day, seconds;
    int expect;
  };
  // Days 1..7 on seven calendar days, day 1 again after day 7, a second claim the same day, a
  // claim just after midnight, a missed day, the clock set back a day before the last claim
  // (nothing yet), then set back further: the stored claim was made under a wrong clock, so the
  // next day's reward is there now, and the streak goes on from that day.
  const Step steps[] = {{0, 0, 1}, {0, 3000, 0}, {1, -43000, 2}, {2, 0, 3},     {3, 0, 4},
                        {4, 0, 5}, {5, 0, 6},    {6, 0, 7},      {7, 0, 1},     {7, 5, 0},
                        {9, 0, 1}, {8, 0, 0},    {5, 0, 2},      {5, 40000, 0}, {6, 0, 3}};
  for (const Step& s : steps) {
    SCOPED_TRACE("day " + std::to_string(s.day) + " +" + std::to_string(s.seconds) + "s");
    EXPECT_EQ(ClaimOn(s.day, s.seconds), s.expect);
  }
  EXPECT_EQ(Prefs::GetInt("LastReward"), 3);
  EXPECT_EQ(Prefs::GetString("LastRewardTime"), "2026-03-08");
}

// A clock once set years ahead (or a rewards clock setting far in the future) must not leave the
// daily reward saying "come back tomorrow" until that date.
TEST_F(RewardsTest, AClaimStoredFarInTheFutureCountsAsAWrongClock) {
  EXPECT_EQ(ClaimOn(3 * 365), 1);
  RewardsClock::Set(kNoon);
  daily->Refresh();
  EXPECT_EQ(daily->ClaimableDay(), 2);
  EXPECT_EQ(ClaimOn(0), 2);
  EXPECT_EQ(ClaimOn(0, 60), 0);
  EXPECT_EQ(ClaimOn(1), 3);
}

TEST_F(RewardsTest, AnOutOfRangeRewardsClockSettingIsRefused) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"1700000000", true}, {"0", true},    {"253402300799", true},          {"253402300800", false},
                        {"-5", false},        {"1e9", false}, {"99999999999999999999", false}, {"12 ", false},
                        {"", false}};
  for (const Case& c : cases) {
    int64_t v = -1;
    EXPECT_EQ(RewardsClock::ParseSetting(c.text, v), c.ok) << c.text;
  }
  RewardsClock::Clear();
  Application::SetSetting("rewardsClock", "9223372036854775807");
  const int64_t now = RewardsClock::Now();
  Application::SetSetting("rewardsClock", "");
  EXPECT_GT(now, 1700000000);  // the system clock, not an overflow
  EXPECT_LT(now, RewardsClock::kLatestSetting);
  EXPECT_TRUE(LogContains("the rewardsClock setting '9223372036854775807' is not Unix seconds")) << logs.size();
}

TEST_F(RewardsTest, UnreadableStoredStreakStartsAgainAtDayOne) {
  for (const char* stored : {"yesterday", "2026-02-31", "", "2026-03-01x"}) {
    SCOPED_TRACE(stored);
    Prefs::SetInt("LastReward", 4);
    Prefs::SetString("LastRewardTime", stored);
    RewardsClock::Set(kNoon);
    EXPECT_EQ(daily->ClaimableDay(), 1);
  }
  Prefs::SetInt("LastReward", 99);
  Prefs::SetString("LastRewardTime", "2026-03-01");
  EXPECT_EQ(daily->ClaimableDay(), 1);
  EXPECT_EQ(DailyRewards::ParseDay(DailyRewards::FormatDay(20000)), 20000);
}

TEST_F(RewardsTest, TimedRewardsShareOneCooldownAndSurviveABackwardClock) {
  EXPECT_EQ(timed->SecondsLeft(), 0);
  timed->ClaimReward(1);
  EXPECT_EQ(timedClaims, std::vector<int>{1});
  // The listener of the menu logs the reward's unit, then its amount.
  auto at = std::find(logs.begin(), logs.end(), "Nitro");
  ASSERT_NE(at, logs.end());
  ASSERT_NE(at + 1, logs.end());
  EXPECT_EQ(*(at + 1), "1");
  EXPECT_EQ(Prefs::GetString("TimedRewardsTime"), std::to_string(kNoon));
  EXPECT_EQ(timed->SecondsLeft(), 3600);
  timed->ClaimReward(0);                // still cooling down
  RewardsClock::Set(kNoon - 3 * 3600);  // the player sets the clock back a few hours
  timed->ClaimReward(0);
  EXPECT_EQ(timed->SecondsLeft(), 3600);
  RewardsClock::Set(kNoon + 3599);
  EXPECT_EQ(timed->SecondsLeft(), 1);
  Frames(1);
  EXPECT_EQ(timed->timerText.get(), nullptr);  // no label in this scene: nothing to write
  RewardsClock::Set(kNoon + 3600);
  timed->ClaimReward(0);
  timed->ClaimReward(5);  // no such reward
  EXPECT_EQ(timedClaims, (std::vector<int>{1, 0}));
  EXPECT_EQ(TimedRewards::GetReward(0).unit, "Coins");
  EXPECT_EQ(TimedRewards::GetReward(0).reward, 250);
  EXPECT_EQ(TimedRewards::GetReward(7).unit, "");
  // A claim stored years ahead was made under a wrong clock: the gifts are ready again.
  RewardsClock::Set(kNoon + 900 * kDay);
  timed->ClaimReward(1);
  RewardsClock::Set(kNoon + 3700);
  EXPECT_EQ(timed->SecondsLeft(), 0);
  timed->ClaimReward(0);
  EXPECT_EQ(timedClaims, (std::vector<int>{1, 0, 1, 0}));
}

// The gift panel shows coins and a claim pays them through the store; other units pay no coins.
TEST_F(RewardsTest, ATimedCoinRewardIsPaidIntoTheStore) {
  GameObject::Create("Store")->AddComponent<DatabaseManager>();
  ASSERT_TRUE(DatabaseManager::instance);
  const int before = DatabaseManager::instance->GetCoins();
  timed->ClaimReward(1);
  EXPECT_EQ(DatabaseManager::instance->GetCoins(), before);
  RewardsClock::Set(kNoon + 3600);
  timed->ClaimReward(0);
  EXPECT_EQ(DatabaseManager::instance->GetCoins(), before + 250);
  EXPECT_EQ(Prefs::GetInt("Coins"), before + 250);
  auto at = std::find(logs.begin(), logs.end(), "Coins");
  ASSERT_NE(at, logs.end());
  ASSERT_NE(at + 1, logs.end());
  EXPECT_EQ(*(at + 1), "250");
}

TEST_F(RewardsTest, AddressesOpenOnlyWithExpectedSchemesAndEncodedQueries) {
  struct Case {
    const char* in;
    const char* out;  // empty: refused
  };
  const Case cases[] = {
      {"https://example.org/a?q=a b&x=1/2", "https://example.org/a?q=a%20b&x=1%2F2"},
      {"https://example.org/?q=%41ok&r=50%", "https://example.org/?q=%41ok&r=50%25"},
      {"http://example.org/page#top", "http://example.org/page#top"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"--help", ""},
      {"https://exa mple.org/", ""},
      {"market://search?q=x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    Application::OpenURL(c.in);
    EXPECT_EQ(Application::lastOpenedURL(), c.out);
  }
  // Pages shipped with the game open from the assets' pages folder; nothing else there does.
  WriteAsset("pages/privacy.html", "<p>policy</p>");
  WriteAsset("pages/store.html", "<p>store</p>");
  const std::string pages = "file://" + std::filesystem::absolute(Application::assetsPath() + "/pages/").string();
  const Case shipped[] = {
      {"market://details?id=com.wakeline.game", "store.html#com.wakeline.game"},
      {"page:privacy.html", "privacy.html"},
      {"page:store.html#a b&c", "store.html#a%20b%26c"},
      {"page:../build.json", ""},
      {"page:pages/privacy.html", ""},
      {"page:missing.html", ""},
      {"page:", ""},
  };
  for (const Case& c : shipped) {
    SCOPED_TRACE(c.in);
    Application::OpenURL(c.in);
    EXPECT_EQ(Application::lastOpenedURL(), *c.out ? pages + c.out : "");
  }
  Application::SetSetting("storeWebDetailsURL", "https://store.example/app/");
  Application::OpenURL("market://details?id=a&b");
  EXPECT_EQ(Application::lastOpenedURL(), "https://store.example/app/a&b");
  Application::SetSetting("storeWebDetailsURL", "page:store.html#");
  Application::SetPlatform(RuntimePlatform::Android);
  Application::OpenURL("market://details?id=x");
  EXPECT_EQ(Application::lastOpenedURL(), "market://details?id=x");
  Application::SetPlatform(RuntimePlatform::Linux);
}

}  // namespace
}  // namespace wl::test
