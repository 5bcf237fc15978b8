// The interstitial callers, their probe and the priority table, on the local ad service.
#include <gtest/gtest.h>

#include <fstream>

#include "game/ads/AdsFixture.h"
#include "game/ads/CheckInternetPing_KVX.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "support/Loopback.h"

namespace wl::test {
namespace {

// Drives the interstitial callers against the local ad service and compares the card on screen,
// the counters, the log and the priority table with what each setup should give. A typical test
// sets fill, reachability or a remote table through Restart, loads a scene with the callers it
// needs, lets a second pass so ads can load, then shows a caller and runs a few frames before
// reading results. Restart comes before LoadAdScene wherever options change, because the table is
// read while the scene is being created.
class Sequencer : public AdsTest {};

TEST_F(Sequencer, FirstMainMenuShowingOfARunShowsNothingTheSecondAsksAdMob) {
  ASSERT_TRUE(LoadAdScene({0}));
  Seconds(1);  // the interstitial has loaded
  Show(0);
  Frames(3);
  EXPECT_EQ(Card(), "");
  // The first showing is counted and logs ShowAd although no card appears. The second brings the
  // card while adsCount stays at 1, so this counter is not a count of cards.
  EXPECT_EQ(AdsIds_KVX::adsCount, 1);
  EXPECT_EQ(CountLogs("ShowAd"), 1);
  Hide(0);
  Show(0);
  Frames(3);
  EXPECT_EQ(Card(), "interstitial");
  EXPECT_EQ(AdsIds_KVX::adsCount, 1);
  EXPECT_EQ(CountLogs("HandleInterstitialOpened event received"), 1);
}

TEST_F(Sequencer, SelectionBeforeAnyMainMenuCountsAndAsksAdMobAtOnce) {
  ASSERT_TRUE(LoadAdScene({1}));
  Seconds(1);
  Show(0);
  Frames(3);
  // With no main menu shown before it, a single showing both raises the counter and opens the
  // card.
  EXPECT_EQ(AdsIds_KVX::adsCount, 1);
  EXPECT_EQ(Card(), "interstitial");
}

TEST_F(Sequencer, GameEndWithNoNetworkReadyTriesFourStepsAndEndsAtFour) {
  Restart({{"adFill.admob", "0"}, {"adFill.vidnet", "0"}, {"adFill.applovin", "0"}});
  ASSERT_TRUE(LoadAdScene({3}));
  Seconds(1);
  // Baselines are taken after the first second, so loads made at startup drop out and the
  // differences below cover the request alone.
  const int lovinLoads = LocalAdService::loadsRequested("applovin");
  const int admobLoads = LocalAdService::loadsRequested("admob");
  Show(0);
  Frames(3);
  EXPECT_EQ(Caller(0)->count, 4);
  EXPECT_EQ(Card(), "");
  EXPECT_EQ(AdsIds_KVX::adsCount, 1);
  EXPECT_EQ(Prefs::GetInt("AdsShow"), 1);
  // Two AdMob readiness checks (each restarts a load) and an AppLovin preload (its listener also
  // reloads after each failed load).
  EXPECT_EQ(LocalAdService::loadsRequested("admob") - admobLoads, 2);
  EXPECT_GE(LocalAdService::loadsRequested("applovin") - lovinLoads, 1);
  // A second game end on the same caller does nothing.
  Hide(0);
  Show(0);
  Frames(3);
  EXPECT_EQ(Caller(0)->count, 4);
  EXPECT_EQ(LocalAdService::loadsRequested("admob") - admobLoads, 2);
  // The second showing still raises adsCount to 2, although the caller stays at step 4 and AdMob
  // gets no further load.
  EXPECT_EQ(AdsIds_KVX::adsCount, 2);
}

TEST_F(Sequencer, RemoteTableDrivesTheChainAndOfflineKeepsTheDefaults) {
  struct Case {
    // A std::string, not a char pointer, because one row holds a NUL in its middle and a pointer
    // would lose the text after it.
    std::string json;
    const char* reach;
    int p0, p1, p2, p3, p4;
    bool promo;
  };
  using namespace std::string_literals;
  // In the first row the two 3s and the 9 are taken as they stand, while the missing positions
  // keep their defaults 3 and 4. The second row is valid JSON but unreachable, so nothing of it
  // applies. A quoted 3, a fractional 1.5 and a 1 given for a flag all end in the defaults, as
  // does an array at the top level.
  const Case cases[] = {
      {R"({"AdPriority0": 3, "AdPriority1": 3, "AdPriority2": 9, "CB_promotion": true})", "local", 3, 3, 9, 3, 4, true},
      {R"({"AdPriority0": 3, "CB_promotion": true})", "none", 0, 1, 2, 3, 4, false},
      {R"({"AdPriority0": "3", "AdPriority1": 1.5, "CB_promotion": 1})", "carrier", 0, 1, 2, 3, 4, false},
      {R"([1, 2])", "local", 0, 1, 2, 3, 4, false},
      // Whatever follows a NUL is part of the file: the whole is refused, not its first half taken.
      {R"({"AdPriority0": 3})"s + '\0' + R"(, "AdPriority1": 3})", "local", 0, 1, 2, 3, 4, false},
  };
  for (const Case& c : cases) {
    WriteAsset("remote.json", c.json);
    Restart({{"remoteSettings", (dir_ / "remote.json").string()}, {"reachability", c.reach}});
    // No caller is needed here: creating the ad scene is enough to apply the table.
    ASSERT_TRUE(LoadAdScene({}));
    EXPECT_EQ(AdsIds_KVX::AdPriority0, c.p0) << c.json;
    EXPECT_EQ(AdsIds_KVX::AdPriority1, c.p1) << c.json;
    EXPECT_EQ(AdsIds_KVX::AdPriority2, c.p2) << c.json;
    EXPECT_EQ(AdsIds_KVX::AdPriority3, c.p3) << c.json;
    EXPECT_EQ(AdsIds_KVX::AdPriority4, c.p4) << c.json;
    EXPECT_EQ(AdsIds_KVX::CB_Promotion, c.promo) << c.json;
  }
  EXPECT_TRUE(LogContains("remote settings not read"));
  // Past the 64 KiB a remote table may hold: the limit is named in the unit it is set in.
  WriteAsset("remote.json", R"({"pad": ")" + std::string(200000, 'x') + R"("})");
  // The JSON is well formed, about 200,000 bytes against a limit of 65,536, so its size is the
  // only ground for refusing it.
  Restart({{"remoteSettings", (dir_ / "remote.json").string()}});
  ASSERT_TRUE(LoadAdScene({}));
  EXPECT_TRUE(LogContains("larger than the 64 KiB an input file may hold"));
}

TEST_F(Sequencer, ACodeOutsideTheTableAtPositionZeroEndsEveryGameEndRequest) {
  WriteAsset("remote.json", R"({"AdPriority0": 7})");
  Restart({{"remoteSettings", (dir_ / "remote.json").string()}});
  ASSERT_TRUE(LoadAdScene({3}));
  Seconds(1);
  // Two rounds show that the request does not move on: count is 0 after both, unlike the no-fill
  // case, where it runs up to 4.
  for (int i = 0; i < 2; ++i) {
    Show(0);
    Frames(3);
    Hide(0);
    EXPECT_EQ(Card(), "");
    EXPECT_EQ(Caller(0)->count, 0);
  }
}

TEST_F(Sequencer, TwoNetworksAtTheDefaultTableShowTheVideoNetworkThirdAndAppLovinFourth) {
  struct Case {
    const char *admob, *vidnet, *applovin;
    int countAfter;
    const char* card;
  };
  // Count reads 0 once a card came from any of the three networks, and 4 only in the last row,
  // where none has an ad.
  const Case cases[] = {{"1", "1", "1", 0, "interstitial"},
                        {"0", "1", "1", 0, "interstitial"},
                        {"0", "0", "1", 0, "interstitial"},
                        {"0", "0", "0", 4, ""}};
  for (const Case& c : cases) {
    Restart({{"adFill.admob", c.admob}, {"adFill.vidnet", c.vidnet}, {"adFill.applovin", c.applovin}});
    ASSERT_TRUE(LoadAdScene({3}));
    Seconds(1);
    Show(0);
    Frames(3);
    EXPECT_EQ(Caller(0)->count, c.countAfter) << c.admob << c.vidnet << c.applovin;
    EXPECT_EQ(Card(), c.card) << c.admob << c.vidnet << c.applovin;
    // The card text is the same for all three networks, so AdMob's own opened event tells whether
    // the card was its.
    EXPECT_EQ(CountLogs("HandleInterstitialOpened event received") > 0, std::string(c.admob) == "1");
    // Without this the opened event of the first row would still be found in the rows where AdMob
    // has no ad.
    logs.clear();
  }
}

TEST_F(Sequencer, TwoCallersInOneFrameOnlyTheFirstGetsAnAnswer) {
  ASSERT_TRUE(LoadAdScene({1, 1}));
  Frames(2);
  // No frame runs between the two showings, so both requests are made in the same frame and just
  // one may be counted.
  Show(0);
  Show(1);
  Frames(3);
  EXPECT_EQ(AdsIds_KVX::adsCount, 1);
}

TEST_F(Sequencer, NoReachabilityMeansNoProbeAndNoAd) {
  Restart({{"reachability", "none"}});
  ASSERT_TRUE(LoadAdScene({1}));
  Seconds(1);
  Show(0);
  Frames(3);
  // The same showing gives 1 when the network is reachable. The probe must not be left busy
  // either.
  EXPECT_EQ(AdsIds_KVX::adsCount, 0);
  EXPECT_FALSE(CheckInternetPing_KVX::_instance->busy);
}

TEST_F(Sequencer, AFullScreenAdCoversTheGameUntilItCloses) {
  ASSERT_TRUE(LoadAdScene({1}, R"(, {"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "B", "components": [{"type": "Image"}, {"type": "Button"}]}]})"));
  Seconds(1);
  // Both values differ from the usual 1, so a close that reset them to 1 instead of keeping them
  // would be caught.
  Time::SetTimeScale(0.5f);
  AudioListener::volume = 0.4f;
  Show(0);
  Frames(2);
  ASSERT_EQ(Card(), "interstitial");
  auto* below = GameObject::Find("UI/B")->GetComponent<Button>();
  const Ticks game = Time::gameTicks();
  const int updates = Time::frameCount();
  Seconds(1);
  EXPECT_EQ(Time::gameTicks(), game);  // the scenes get no frames
  EXPECT_GT(Time::frameCount(), updates);
  // Game ticks stand still although the time scale is untouched, so the freeze does not come from
  // setting the scale to 0.
  EXPECT_EQ(Time::timeScale(), 0.5f);
  EXPECT_TRUE(AudioListener::pause);
  EXPECT_FALSE(below->CanPress());
  // Close waits 3 seconds.
  Press("Close");
  Frames(1);
  EXPECT_EQ(Card(), "interstitial");
  // The early press came about 1 second in and had no effect. Another 2.1 seconds take the card
  // past its 3, so that press must not restart the wait.
  Seconds(2.1);
  Press("Close");
  Frames(1);
  EXPECT_EQ(Card(), "");
  EXPECT_FALSE(AudioListener::pause);
  EXPECT_EQ(AudioListener::volume, 0.4f);
  EXPECT_TRUE(below->CanPress());
  Frames(1);
  EXPECT_GT(Time::gameTicks(), game);
  EXPECT_EQ(CountLogs("HandleInterstitialClosed event received"), 1);
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

TEST_F(Sequencer, RemoteTableFromALoopbackAddressIsReadAtEachCreation) {
  Loopback server;
  server.Serve("/remote.json", R"({"AdPriority0": 2, "AdPriority3": 0})", "application/json");
  Restart({{"remoteSettings", server.Url("/remote.json")}});
  ASSERT_TRUE(LoadAdScene({}));
  EXPECT_EQ(AdsIds_KVX::AdPriority0, 2);
  EXPECT_EQ(AdsIds_KVX::AdPriority3, 0);
  // There is no Restart after this, only a new scene. The priorities must go from 2 and 0 back to
  // 0 and 3, not linger from the first read.
  server.Serve("/remote.json", "not json", "application/json");
  ASSERT_TRUE(LoadAdScene({}));  // created again: read again, the defaults when unreadable
  EXPECT_EQ(AdsIds_KVX::AdPriority0, 0);
  EXPECT_EQ(AdsIds_KVX::AdPriority3, 3);
  EXPECT_TRUE(LogContains("remote settings not read"));
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

TEST_F(Sequencer, AdLoadingOverlayGoesAFewTenthsOfASecondAfterItShows) {
  ASSERT_TRUE(
      LoadAdScene({}, R"(, {"name": "Overlay", "active": false, "components": [{"type": "DestroyAdsLoadPannel"}]})"));
  std::vector<Component*> all;
  FindObjectsOfType(TypeOf<DestroyAdsLoadPannel>(), all, true);
  ASSERT_EQ(all.size(), 1u);
  // The Ref turns false once the object is destroyed, which a plain pointer could not show.
  Ref<GameObject> overlay(all[0]->gameObject());
  Frames(30);
  EXPECT_TRUE(overlay);  // nothing happens while it is hidden
  // The delay counts from here: still there after 15 frames, gone by 20. The 30 hidden frames are
  // longer than that, so a count from loading would have removed it already.
  overlay->SetActive(true);
  Frames(15);
  EXPECT_TRUE(overlay);
  Frames(5);
  EXPECT_FALSE(overlay);
}

}  // namespace
}  // namespace wl::test
