// The adapters on the local ad service: AppLovin's event texts, the rewarded-video front door and
// its results, the AdMob banner and ads, the native panel, and the ad settings' checks.
#include <gtest/gtest.h>

#include "game/ads/AdsFixture.h"
#include "game/ads/Data_KVX.h"
#include "game/ads/Lovin_KVX.h"
#include "game/ads/Native_AdsController.h"
#include "game/ads/RewardedAdsController.h"
#include "game/progress/DatabaseManager.h"
#include "game/progress/PrefKeys.h"
#include "game/ui/Store.h"
#include "platform/audio/AudioSource.h"
#include "platform/prefs/Prefs.h"
#include "platform/runner/Runner.h"
#include "platform/ui/Toast.h"

namespace wl::test {
namespace {

// Drives the ad adapters through a local ad service and checks what reaches the player: coins,
// volume, toasts, cards and panels. Most tests load a scene, let frames or seconds pass so that
// loads finish, then feed an event text or press a card's button and compare the state before and
// after. Settings go in through Restart, so a scene has to be loaded again after it. The last test
// needs no scene and checks the parsing of the settings alone.
class Networks : public AdsTest {
 protected:
  // The ad scene with the progress store, the front door and a coin store asking for pack 4.
  Store* WithStore() {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The text starts with a comma since it continues the fixture's own list of
    // objects.
    EXPECT_TRUE(LoadAdScene({}, R"(, {"name": "Db", "components": [{"type": "DatabaseManager"}]},
        {"name": "Front", "components": [{"type": "RewardedAdsController"}]},
        {"name": "Store", "components": [{"type": "Store"}]})"));
    Frames(1);
    Store* s = FindObjectOfType<Store>();
    s->currentReward = 4;  // 100 coins a video
    return s;
  }
  int Coins() { return DatabaseManager::instance->GetCoins(); }
  // Looked up on each call, so that after a Restart the adapter of the new scene is used.
  Lovin_KVX* Lovin() { return FindObjectOfType<Lovin_KVX>(); }
};

TEST_F(Networks, RewardTextsPayOnlyWithThreeFieldsAndANumber) {
  struct Case {
    const char* ev;
    bool pays;
  };
  // The name only has to occur in the text, so a leading "x" still pays, and a fourth field does
  // no harm. The second field must be a finite number with no space before it, but its value does
  // not set the payment: 1, 2.5 and -3 each give 100 coins.
  const Case cases[] = {{"REWARDAPPROVEDINFO|1|coins", true},   {"REWARDAPPROVEDINFO|2.5|coins|x", true},
                        {"xREWARDAPPROVEDINFO|-3|c", true},     {"REWARDAPPROVEDINFO|1", false},
                        {"REWARDAPPROVEDINFO", false},          {"REWARDAPPROVEDINFO|one|coins", false},
                        {"REWARDAPPROVEDINFO||coins", false},   {"REWARDAPPROVEDINFO|1e400|coins", false},
                        {"REWARDAPPROVEDINFO| 1|coins", false}, {"REWARDAPPROVEDINFO|nan|coins", false}};
  WithStore();
  Prefs::SetFloat(PrefKeys::Sound, 0.6f);  // the player's volume comes back after a video
  for (const Case& c : cases) {
    // Differs from the saved 0.6, so a volume left alone can be told from one restored.
    AudioListener::volume = 0.3f;
    // The scene is loaded once for the whole table and the balance grows with each paying row, so
    // only the difference counts.
    const int before = Coins();
    Lovin()->onAppLovinEventReceived(c.ev);
    EXPECT_EQ(Coins() - before, c.pays ? 100 : 0) << c.ev;
    EXPECT_EQ(AudioListener::volume, c.pays ? 0.6f : 0.3f) << c.ev;
    EXPECT_EQ(Prefs::GetString("a"), "rewarded ad is called") << c.ev;
  }
}

TEST_F(Networks, AppLovinEventsMuteAndRestoreThePlayersVolumeAndAreIgnoredOffline) {
  WithStore();
  Prefs::SetFloat(PrefKeys::Sound, 0.25f);
  struct Case {
    const char* ev;
    float volume;
  };
  const Case cases[] = {
      {"DISPLAYEDINTER", 0}, {"HIDDENINTER", 0.25f}, {"VIDEOBEGAN", 0}, {"VIDEOSTOPPED", 0.25f}, {"LOADEDINTER", 0.5f}};
  for (const Case& c : cases) {
    // 0.5 is neither the muted 0 nor the saved 0.25, so LOADEDINTER shows that an unrelated event
    // leaves the volume as it is.
    AudioListener::volume = 0.5f;
    Lovin()->onAppLovinEventReceived(c.ev);
    EXPECT_EQ(AudioListener::volume, c.volume) << c.ev;
  }
  Restart({{"reachability", "none"}});
  WithStore();
  AudioListener::volume = 0.5f;
  Lovin()->onAppLovinEventReceived("REWARDAPPROVEDINFO|1|coins");
  Lovin()->onAppLovinEventReceived("DISPLAYEDINTER");
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(AudioListener::volume, 0.5f);
}

TEST_F(Networks, LoadFailuresReloadAtMostAHundredTimesBetweenResets) {
  WithStore();  // a scene of build index 0: not the menu scene, so nothing resets the counter
  Lovin_KVX* l = Lovin();
  // The scene's own start may already have asked for loads, so the test counts from here.
  const int before = LocalAdService::loadsRequested("applovin");
  for (int i = 0; i < 11; ++i) l->onAppLovinEventReceived("LOADFAILED");
  EXPECT_EQ(l->count, 11);
  EXPECT_EQ(LocalAdService::loadsRequested("applovin") - before, 11);
  // 11 + 90 makes 101 failures, one above the limit, yet the count stops at 100.
  for (int i = 0; i < 90; ++i) l->onAppLovinEventReceived("LOADFAILED");
  EXPECT_EQ(l->count, 100);
  const int at100 = LocalAdService::loadsRequested("applovin");
  l->onAppLovinEventReceived("LOADFAILED");  // the hundred-and-first
  EXPECT_EQ(LocalAdService::loadsRequested("applovin"), at100);
  // An event while the menu scene is active starts the count again.
  l->MenuSceneName = 0;
  // The active scene's build index is 0, so it now passes for the menu. LOADEDINTER is not a
  // failure, so nothing counts up again after the reset.
  l->onAppLovinEventReceived("LOADEDINTER");
  EXPECT_EQ(l->count, 0);
}

TEST_F(Networks, RewardedVideoResultsPayOnlyWhenFinished) {
  struct Case {
    const char* showFails;
    const char* press;  // the card's button at the end, or "" when nothing shows
    int paid;
    const char* toast;
  };
  // The toast is compared with the text as the game passes it, spelling included. The player reads
  // the translation table's wording instead, so a change of spelling has to be made in step with
  // the code and that table.
  const Case cases[] = {{"0", "Close", 100, "Reward hase added"},
                        {"0", "Skip", 0, "try again to get reward"},
                        {"1", "", 0, "The ad failed to load"}};
  for (const Case& c : cases) {
    // AdMob does not fill, so the video-ad network's placement serves the video.
    Restart({{"adFill.admob", "0"}, {"adShowFails", c.showFails}});
    WithStore();
    const int before = Coins();
    Seconds(1);
    RewardedAdsController::Request();
    Frames(1);
    if (*c.press) {
      ASSERT_EQ(Card(), "video");
      // The fixture's video lasts 2 s: 2.1 s is past its end, where Close works, and 0.5 s is
      // still inside it, where Skip does. The std::string makes this a comparison of the text and
      // not of pointers.
      Seconds(c.press == std::string("Close") ? 2.1 : 0.5);
      EXPECT_TRUE(Press(c.press));
    }
    Frames(2);
    EXPECT_EQ(Card(), "");
    EXPECT_EQ(Coins() - before, c.paid) << c.press;
    EXPECT_EQ(Toast::text(), c.toast);
    EXPECT_EQ(CountLogs("Reward Received"), c.paid ? 1 : 0);
    // Otherwise the "Reward Received" of the first row would be counted again in the later rows,
    // which expect 0.
    logs.clear();
  }
}

TEST_F(Networks, SkipIsThereUntilTheEndAndCloseOnlyAfterIt) {
  WithStore();
  Seconds(1);
  RewardedAdsController::Request();  // the AdMob rewarded ad is loaded: no other network is asked
  Frames(1);
  ASSERT_EQ(Card(), "video");
  // A refused press leaves the card open, so the same card can be tried again after the video's
  // end.
  EXPECT_FALSE(Press("Close"));
  Seconds(2.1);
  EXPECT_FALSE(Press("Skip"));
  EXPECT_TRUE(Press("Close"));
  Frames(1);
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(LocalAdService::loadsRequested("vidnet"), 2);  // its two placements at start, nothing since
  // A new rewarded ad loads after the close.
  Seconds(1);
  EXPECT_TRUE(AdMob_KVX::rewardedAd->IsLoaded());
}

TEST_F(Networks, NoVideoAnywhereTellsThePlayerAndChangesNothing) {
  // The front door moves on to another network when AdMob has nothing, so all three have to stay
  // empty to reach the "not available" toast.
  Restart({{"adFill.admob", "0"}, {"adFill.vidnet", "0"}, {"adFill.applovin", "0"}});
  Store* s = WithStore();
  Seconds(1);
  s->RewardCoinPack2();
  Frames(1);
  EXPECT_EQ(Card(), "");
  EXPECT_EQ(Toast::text(), "Video ad not available at this time");
  EXPECT_EQ(s->v2Count, 0);
}

TEST_F(Networks, RewardWithNoReceiverIsNotDelivered) {
  ASSERT_TRUE(LoadAdScene({}));
  Data_KVX::RewardedAdWatched();
  // The line is logged even though no store or race controller takes the reward, so it marks the
  // approval and not a payment.
  EXPECT_EQ(CountLogs("Reward Received"), 1);
}

TEST_F(Networks, BannerShowsAfterItsLoadAndGoesWithDestroy) {
  ASSERT_TRUE(LoadAdScene({}));
  Frames(1);
  AdMob_KVX::DestroyBanner();  // before any request: nothing
  EXPECT_FALSE(AdMob_KVX::bannerView);
  AdMob_KVX::RequestBanner();
  // Five frames are shorter than the simulated load; the half second after them completes it.
  Frames(5);
  EXPECT_FALSE(LocalAdService::bannerVisible());
  Seconds(0.5);
  EXPECT_TRUE(LocalAdService::bannerVisible());
  EXPECT_EQ(CountLogs("HandleAdLoaded event received."), 1);
  AdMob_KVX::DestroyBanner();
  Frames(1);
  EXPECT_FALSE(LocalAdService::bannerVisible());
  // A set bannerView therefore does not mean that a banner is on screen.
  EXPECT_TRUE(AdMob_KVX::bannerView);  // the reference stays until the next request
}

TEST_F(Networks, InterstitialReadinessRestartsALoadAndAShowLoadsTheNext) {
  ASSERT_TRUE(LoadAdScene({}));
  Frames(10);
  auto loading = AdMob_KVX::interstitial;
  // The question has a side effect: asked every frame, it would restart the load each time and the
  // ad would not become ready.
  EXPECT_FALSE(AdMob_KVX::IsInterstitialReady());  // still loading: starts again from scratch
  EXPECT_NE(AdMob_KVX::interstitial, loading);
  Seconds(0.6);
  ASSERT_TRUE(AdMob_KVX::IsInterstitialReady());
  auto shown = AdMob_KVX::interstitial;
  AdMob_KVX::ShowInterstitial();
  EXPECT_NE(AdMob_KVX::interstitial, shown);  // the next load starts before the close
  auto next = AdMob_KVX::interstitial;
  Seconds(3.1);
  EXPECT_TRUE(Press("Close"));
  Frames(1);
  EXPECT_NE(AdMob_KVX::interstitial, next);  // and the close starts another
  // A first argument of 0 takes the full second one: 1920 / 1.5 = 1280. Otherwise the first is
  // used, and the fraction is dropped: 1000 / 1.5 = 666.67 gives 666.
  EXPECT_EQ(AdMob_KVX::AdaptiveWidth(0, 1920, 1.5f), 1280);
  EXPECT_EQ(AdMob_KVX::AdaptiveWidth(1000, 1920, 1.5f), 666);
}

TEST_F(Networks, NativePanelEnabledTwiceDuringOneRequestSendsOne) {
  ASSERT_TRUE(LoadAdScene({}, R"(, {"name": "Native", "active": false, "components": [
      {"type": "Native_AdsController", "fields": {"nativePanel": {"ref": "panel"}, "headline": {"ref": "panel/H"}}}],
      "children": [{"id": "panel", "name": "Panel", "children": [{"name": "H", "components": [{"type": "Text"}]}]}]})"));
  std::vector<Component*> all;
  // The object starts inactive, so the search is told to include inactive ones; the test can then
  // choose the moment of the first enable.
  FindObjectsOfType(TypeOf<Native_AdsController>(), all, true);
  ASSERT_EQ(all.size(), 1u);
  auto* n = static_cast<Native_AdsController*>(all[0]);
  n->gameObject()->SetActive(true);
  Frames(2);
  // Off and on again while the request is still in progress: the second enable must join it and
  // not send another.
  n->gameObject()->SetActive(false);
  n->gameObject()->SetActive(true);
  EXPECT_EQ(n->requests(), 1);
  EXPECT_EQ(n->adStatus, AdStatus::Progress);
  Seconds(0.6);
  EXPECT_EQ(n->adStatus, AdStatus::Loaded);
  EXPECT_TRUE(n->nativePanel->activeSelf());
  EXPECT_FALSE(n->headline->text.empty());
  // Shown again once loaded: a new request, the panel hidden until it arrives.
  n->gameObject()->SetActive(false);
  n->gameObject()->SetActive(true);
  EXPECT_EQ(n->requests(), 2);
  EXPECT_FALSE(n->nativePanel->activeSelf());
}

TEST_F(Networks, NativeAdThatFailsLeavesThePanelHidden) {
  Restart({{"adFill.admob", "0"}});
  ASSERT_TRUE(LoadAdScene({}, R"(, {"name": "Native", "components": [
      {"type": "Native_AdsController", "fields": {"nativePanel": {"ref": "panel"}}}],
      "children": [{"id": "panel", "name": "Panel"}]})"));
  Seconds(1);
  auto* n = FindObjectOfType<Native_AdsController>();
  EXPECT_EQ(n->adStatus, AdStatus::Failed);
  // The scene does not mark the panel inactive, so it is the controller that hides it.
  EXPECT_FALSE(n->nativePanel->activeSelf());
}

TEST(AdSettingsCheck, MalformedValuesAreRefusedNamingTheKey) {
  const std::string longValue = R"({"adLatency": ")" + std::string(5000, '9') + R"("})";
  // Only the first 64 characters are echoed, followed by the full length. The x delimiter is
  // needed because the text contains a bracket followed by a quote, which would end a plain raw
  // string.
  const std::string longShown = R"(got ")" + std::string(64, '9') + R"x(... (5000 bytes)")x";
  struct Case {
    const char* json;
    const char* error;  // "" when accepted
  };
  const Case cases[] = {
      {R"({"adFill.admob": "1", "adFill.vidnet": 0, "adFill.applovin": "0", "adLatency": 0, "adShowFails": "1",
           "adVideoSeconds": 2.5, "reachability": "carrier", "pingTarget": "127.0.0.1:9",
           "remoteSettings": "http://127.0.0.1:8000/r.json"})",
       ""},
      {R"({"pingTarget": "[::1]:80"})", ""},
      {R"({"adInterstitialGapSeconds": 0})", ""},
      {R"({"adInterstitialGapSeconds": -1})", "'adInterstitialGapSeconds' must be"},
      {R"({"adInterstitialGapSeconds": "3 min"})", "'adInterstitialGapSeconds' must be"},
      {R"({"adFill.admob": "yes"})", "'adFill.admob' must be"},
      {R"({"adFill.vidnet": true})", "'adFill.vidnet' must be"},
      {R"({"adLatency": -1})", "'adLatency' must be"},
      {R"({"adLatency": "0.5s"})", "'adLatency' must be"},
      {R"({"adVideoSeconds": 0})", "'adVideoSeconds' must be"},
      {R"({"adShowFails": 2})", "'adShowFails' must be"},
      {R"({"reachability": "wifi"})", "'reachability' must be"},
      {R"({"pingTarget": "8.8.8.8"})", "'pingTarget' must be"},
      {R"({"pingTarget": "example.com:80"})", "'pingTarget' must be"},
      {R"({"pingTarget": "127.0.0.1:70000"})", "'pingTarget' must be"},
      {R"({"remoteSettings": "ftp://example.com/x"})", "'remoteSettings' must be"},
      {R"({"remoteSettings": ""})", "'remoteSettings' must be"},
      // The value echoed with its escapes named and its length cut.
      {R"({"reachability": "\u001b[2J\u001b[31mwifi"})", R"(or "local", got "\x1b[2J\x1b[31mwifi")"},
      {longValue.c_str(), longShown.c_str()},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string error;
    const bool ok = ParseSettings(c.json, out, error);
    EXPECT_EQ(ok, *c.error == 0) << c.json << " " << error;
    // Searching for "" succeeds at position 0, so for accepted rows this check passes and the one
    // above decides.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " " << error;
  }
}

}  // namespace
}  // namespace wl::test
