// The AdMob adapter: one banner, one interstitial and one rewarded ad for the whole app, kept
// loading at all times. Its operations and state are shared, so callers need no reference; the
// component only supplies the start step and survives scene loads.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/AdNetworks.h"
#include "platform/core/GameObject.h"

namespace wl {

class AdMob_KVX : public Behaviour {
 public:
  WL_COMPONENT(AdMob_KVX, Behaviour)
  static std::shared_ptr<admob::BannerView> bannerView;
  static std::shared_ptr<admob::InterstitialAd> interstitial;
  static std::shared_ptr<admob::RewardedAd> rewardedAd;
  static std::string bannerID, interstitialID, appId, rewardedAdID;
  static BannerSize bannerSize;
  static BannerPosition bannerPosition;
  static admob::AdSize adSize;
  static admob::AdPosition adPosition;
  // The test device id every request names (a setting of the build).
  static constexpr const char* kTestDeviceId = "wakeline-desktop-test-device";

  void Start() override;
  void OnDestroy() override;

  static void RequestBanner();
  static void HideBanner();
  static void DestroyBanner();
  static void RequestInterstitial();
  static bool IsInterstitialReady();
  static void ShowInterstitial();
  static void CreateAndLoadRewardedAd();
  static void ShowRewardedAdmob();
  static admob::AdRequest CreateAdRequest();

  static admob::AdPosition PositionFor(BannerPosition p);
  // The adaptive banner's width in density-independent pixels: the safe area's width when it is
  // above 0, else the screen's, over the device scale, truncated.
  static int AdaptiveWidth(float safeAreaWidth, float screenWidth, float deviceScale);
  // Forgets the shared state (tests, a new engine run).
  static void ResetShared();

 private:
  static Ref<AdMob_KVX> live_;
};

}  // namespace wl
