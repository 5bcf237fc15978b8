/*
 * Handlers for test buttons that switch panels, load scenes or call one ad network directly,
 * followed by static helpers that convert lengths between a 1280 x 720 layout and the real screen.
 * The ad handlers go straight to a network or an adapter, without the connectivity probe or the
 * priority table, so one network can be tried alone.
 */
#include "game/ads/AdTestScenes.h"

#include "game/Activation.h"
#include "game/ads/AdMob_KVX.h"
#include "game/ads/Native_AdsController.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

namespace wl {

WL_REGISTER(AdsTest_KVX) {
  WL_FIELD(MainMenuPannel);
  WL_FIELD(selectionPannel);
  WL_METHOD(BtnMainMenu);
  WL_METHOD(BtnSelection);
  WL_METHOD(BtnGamePlay);
}

WL_REGISTER(GamePlayTest_KVX) {
  WL_FIELD(pasuePannel);
  WL_FIELD(gameOverPannel);
  WL_FIELD(gameSuccessPannel);
  WL_FIELD(gameOn);
  WL_FIELD(lodingPannel);
  WL_METHOD(btnPause);
  WL_METHOD(btnGameOver);
  WL_METHOD(btnGameSuccess);
  WL_METHOD(btnBack);
  WL_METHOD(btnBackMainMenu);
}

WL_REGISTER(Test_AdsCaller) {
  WL_FIELD(native_AdsController);
  WL_METHOD(NativeAdsCall);
  WL_METHOD(BannerRequest);
  WL_METHOD(ShowApplovineInterstitail);
  WL_METHOD(ShowApplovinRewarded);
  WL_METHOD(AdmobInterstial);
  WL_METHOD(AdmobRewardedVideo);
  WL_METHOD(ShowVidnet);
  WL_METHOD(ShowVidnetRewardedAd);
}

void AdsTest_KVX::BtnMainMenu() {
  SetActiveIfPresent(MainMenuPannel, true);
  SetActiveIfPresent(selectionPannel, false);
}
void AdsTest_KVX::BtnSelection() {
  SetActiveIfPresent(MainMenuPannel, false);
  SetActiveIfPresent(selectionPannel, true);
}
void AdsTest_KVX::BtnGamePlay() { SceneManager::LoadScene("GamePlay"); }

// Pause, game over and success share one shape: their own panel goes on and gameOn goes off, while
// the other panels stay as they were until btnBack clears all three.
void GamePlayTest_KVX::btnPause() {
  SetActiveIfPresent(pasuePannel, true);
  SetActiveIfPresent(gameOn, false);
}
void GamePlayTest_KVX::btnGameOver() {
  SetActiveIfPresent(gameOverPannel, true);
  SetActiveIfPresent(gameOn, false);
}
void GamePlayTest_KVX::btnGameSuccess() {
  SetActiveIfPresent(gameSuccessPannel, true);
  SetActiveIfPresent(gameOn, false);
}
void GamePlayTest_KVX::btnBack() {
  SetActiveIfPresent(gameOverPannel, false);
  SetActiveIfPresent(gameSuccessPannel, false);
  SetActiveIfPresent(pasuePannel, false);
  SetActiveIfPresent(gameOn, true);
}
// The destination is given by number, not by name as in BtnGamePlay, so it depends on the order of
// the scenes.
void GamePlayTest_KVX::btnBackMainMenu() {
  SetActiveIfPresent(gameOverPannel, false);
  SetActiveIfPresent(gameSuccessPannel, false);
  SetActiveIfPresent(pasuePannel, false);
  SceneManager::LoadScene(1);
}

void Test_AdsCaller::NativeAdsCall() {
  if (Native_AdsController* n = native_AdsController.get()) n->RequestNativeAd();
}
void Test_AdsCaller::BannerRequest() { AdMob_KVX::RequestBanner(); }
// Asks for a preload whether or not an ad was shown, so a press with nothing loaded only prepares
// a later one.
void Test_AdsCaller::ShowApplovineInterstitail() {
  applovin::Network& l = AdPlatform::AppLovin();
  if (l.HasPreloadedInterstitial()) l.ShowInterstitial();
  l.PreloadInterstitial();
}
void Test_AdsCaller::ShowApplovinRewarded() {
  applovin::Network& l = AdPlatform::AppLovin();
  if (l.IsIncentInterstitialReady()) l.ShowRewardedInterstitial();
  l.LoadRewardedInterstitial();
}
void Test_AdsCaller::AdmobInterstial() {
  if (AdMob_KVX::IsInterstitialReady()) AdMob_KVX::ShowInterstitial();
}
void Test_AdsCaller::AdmobRewardedVideo() { AdMob_KVX::ShowRewardedAdmob(); }
void Test_AdsCaller::ShowVidnet() {
  vidnet::Network& v = AdPlatform::VideoAds();
  if (v.IsReady()) v.Show();
}
// The readiness check and Show must name the same placement, or the check would answer for a
// different ad. The lambda captures nothing, so a result that arrives after this component is gone
// touches no dead object.
void Test_AdsCaller::ShowVidnetRewardedAd() {
  vidnet::Network& v = AdPlatform::VideoAds();
  if (v.IsReady("rewardedVideo")) v.Show("rewardedVideo", [](vidnet::ShowResult r) { HandleShowResult(r); });
}
void Test_AdsCaller::HandleShowResult(vidnet::ShowResult result) {
  switch (result) {
    case vidnet::ShowResult::Failed: Debug::LogError("The ad failed to be shown."); break;
    case vidnet::ShowResult::Skipped: Debug::Log("The ad was skipped before reaching the end."); break;
    case vidnet::ShowResult::Finished: Debug::Log("The ad was successfully shown."); break;
  }
}

// Scales a layout width to the screen: 640 on a 1920-pixel-wide screen gives 640 / 1280 * 1920 =
// 960.
float AppController_KVX::getMWidth(float pWidth) { return pWidth / 1280.0f * static_cast<float>(Screen::width); }
float AppController_KVX::getMHeight(float pHeight) { return pHeight / 720.0f * static_cast<float>(Screen::height); }
// The inverse of getMWidth: 960 on that same screen gives 640 again. A width of zero or less
// returns 0 instead of dividing by it.
float AppController_KVX::getRWidth(float pWidth) {
  return Screen::width > 0 ? pWidth / static_cast<float>(Screen::width) * 1280.0f : 0.0f;
}
float AppController_KVX::getRHeight(float pHeight) {
  return Screen::height > 0 ? pHeight / static_cast<float>(Screen::height) * 720.0f : 0.0f;
}
// The flag is passed on unchanged, so true activates the objects despite the method's name. Null
// entries are skipped.
void AppController_KVX::ButtonsOff(const std::vector<GameObject*>& objects, bool on) {
  for (GameObject* g : objects)
    if (g) g->SetActive(on);
}
void AppController_KVX::CollidersOff(const std::vector<GameObject*>& objects, bool on) {
  // The game has no flat (2D) colliders: the object's collider stands in for it.
  for (GameObject* g : objects)
    if (Collider* c = g ? g->GetComponent<Collider>() : nullptr) c->SetEnabled(on);
}

}  // namespace wl
