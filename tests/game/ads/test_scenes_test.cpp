// The ad test scenes from the build list: every button of their panels and of the direct calls.
#include <gtest/gtest.h>

#include "game/ads/AdTestScenes.h"
#include "game/ads/AdsFixture.h"
#include "game/ads/Native_AdsController.h"
#include "platform/core/Time.h"

namespace wl::test {
namespace {

// Loads the stored ad test scenes and presses their buttons by the script type and method they are
// bound to, then checks panels, cards, logs and load counts. One test walks through the menu and
// game panels, the other calls each network directly. A card that opens is closed after its 3
// second wait before the next button is pressed. The screen helpers at the end are checked without
// any scene.
class AdTestScenes : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    // Set before the build list is loaded, so that lookups go to the assets in the source tree.
    Application::SetAssetsPath(WL_SOURCE_DIR "/assets");
    std::string err;
    ASSERT_TRUE(SceneManager::LoadBuildList(err)) << err;
  }
  // Presses the shown button bound to the operation (as the script's click does).
  bool Click(const std::string& type, const std::string& method) {
    Button* b = BoundButton(type, method, true);
    // A missing or hidden button gives false rather than a crash, so the caller's ASSERT can name
    // it.
    if (b) b->Press();
    return b != nullptr;
  }
  bool Shown(const std::string& path) {
    GameObject* g = GameObject::Find(path);
    // A path that finds nothing also reads as not shown, so a check for hidden only means
    // something if the same path is seen shown elsewhere in the test.
    return g && g->activeInHierarchy();
  }
};

TEST_F(AdTestScenes, PanelsAndScenesFollowTheButtons) {
  ASSERT_TRUE(SceneManager::LoadSceneNow("AdsTest"));
  Frames(2);
  EXPECT_TRUE(Shown("Canvas/MainMenuPannel"));
  ASSERT_TRUE(Click("AdsTest_KVX", "BtnSelection"));
  EXPECT_FALSE(Shown("Canvas/MainMenuPannel"));
  EXPECT_TRUE(Shown("Canvas/SelectionPannel"));
  Frames(3);
  EXPECT_EQ(Card(), "");  // the interstitial was not loaded yet when the selection showed
  ASSERT_TRUE(Click("AdsTest_KVX", "BtnMainMenu"));
  EXPECT_TRUE(Shown("Canvas/MainMenuPannel"));
  ASSERT_TRUE(Click("AdsTest_KVX", "BtnGamePlay"));
  Frames(2);
  ASSERT_EQ(SceneManager::GetActiveScene()->name(), "GamePlay");

  struct Case {
    const char* button;
    const char* panel;
  };
  const Case cases[] = {{"btnPause", "Canvas/PausePannel"},
                        {"btnGameOver", "Canvas/GameOverPannel"},
                        {"btnGameSuccess", "Canvas/GameSuccessPannel"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Click("GamePlayTest_KVX", c.button)) << c.button;
    // Checks all three panels after each press, so a panel left open beside the new one fails.
    // After btnPause, for example, only Canvas/PausePannel may be shown.
    for (const Case& o : cases) EXPECT_EQ(Shown(o.panel), o.panel == c.panel) << c.button << " " << o.panel;
    EXPECT_FALSE(Shown("Canvas/GameOn"));
    Frames(3);
    // Either outcome is accepted, since this test is about panels. An open card has to go first
    // because it covers the game's buttons, and 3.1 seconds just clears its wait.
    if (!Card().empty()) {  // the panel's ad caller found an ad
      Seconds(3.1);
      ASSERT_TRUE(Press("Close"));
      Frames(1);
    }
    ASSERT_TRUE(Click("GamePlayTest_KVX", "btnBack"));
    EXPECT_TRUE(Shown("Canvas/GameOn"));
    for (const Case& o : cases) EXPECT_FALSE(Shown(o.panel));
  }
  // Opened once more because the loop always left by btnBack; this time the way out is the main
  // menu button.
  ASSERT_TRUE(Click("GamePlayTest_KVX", "btnGameOver"));
  Frames(3);
  if (!Card().empty()) {
    Seconds(3.1);
    ASSERT_TRUE(Press("Close"));
    Frames(1);
  }
  ASSERT_TRUE(Click("GamePlayTest_KVX", "btnBackMainMenu"));
  Frames(2);
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
}

TEST_F(AdTestScenes, DirectCallsReachEachNetwork) {
  ASSERT_TRUE(SceneManager::LoadSceneNow("AdsTest"));
  // Gives the networks time to load, as the buttons below expect a card one frame after the press.
  Seconds(1);
  struct Case {
    const char* button;
    const char* card;  // what shows
    const char* close;
  };
  const Case cases[] = {{"ShowApplovineInterstitail", "interstitial", "Close"},
                        {"ShowApplovinRewarded", "video", "Close"},
                        {"AdmobInterstial", "interstitial", "Close"},
                        {"AdmobRewardedVideo", "video", "Close"},
                        {"ShowVidnet", "interstitial", "Close"},
                        {"ShowVidnetRewardedAd", "video", "Close"}};
  for (const Case& c : cases) {
    // Taken before each press, so the check below counts only loads that the press itself set off.
    const int lovin = LocalAdService::loadsRequested("applovin");
    ASSERT_TRUE(Click("Test_AdsCaller", c.button)) << c.button;
    Frames(1);
    EXPECT_EQ(Card(), c.card) << c.button;
    if (std::string(c.button) == "ShowApplovineInterstitail") {  // preloads even right after showing
      EXPECT_GE(LocalAdService::loadsRequested("applovin") - lovin, 1);
    }
    Seconds(3.1);
    EXPECT_TRUE(Press(c.close)) << c.button;
    Seconds(1);  // the next ads load
    EXPECT_EQ(Card(), "");
  }
  // The test caller's own handler only logs.
  EXPECT_EQ(CountLogs("The ad was successfully shown."), 1);
  // Three rewarded buttons were pressed, but Vidnet's ends in the test caller's own handler, which
  // leaves two here and one in the check above.
  EXPECT_EQ(CountLogs("Reward Received"), 2);  // AppLovin's and AdMob's rewards went through the routing
  ASSERT_TRUE(Click("Test_AdsCaller", "BannerRequest"));
  Seconds(1);
  EXPECT_TRUE(LocalAdService::bannerVisible());
  auto* n = FindObjectOfType<Native_AdsController>();
  // Compared with a baseline because the controller may have made requests of its own before the
  // button is pressed.
  const int before = n->requests();
  ASSERT_TRUE(Click("Test_AdsCaller", "NativeAdsCall"));
  EXPECT_EQ(n->requests(), before + 1);
}

TEST(AppController, ScreenScaleHelpers) {
  Screen::width = 1920;
  Screen::height = 1080;
  // The helpers scale from a 1280 by 720 layout: 640 * 1920 / 1280 = 960 and 360 * 1080 / 720 =
  // 540. The R pair does the reverse.
  EXPECT_FLOAT_EQ(AppController_KVX::getMWidth(640), 960);
  EXPECT_FLOAT_EQ(AppController_KVX::getMHeight(360), 540);
  EXPECT_FLOAT_EQ(AppController_KVX::getRWidth(960), 640);
  EXPECT_FLOAT_EQ(AppController_KVX::getRHeight(540), 360);
  // Screen's size is static, so it is put back for the tests that run after this one.
  Screen::width = 1280;
  Screen::height = 720;
}

}  // namespace
}  // namespace wl::test
