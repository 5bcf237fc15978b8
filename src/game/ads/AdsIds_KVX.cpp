/*
 * Fills the advertising layer's shared values as the component wakes: first the priorities and the
 * promotion switch, then the identifiers, copied from this object's fields into the adapters'
 * statics. Lovin_KVX::Start reads its key from such a static, so this Awake has to run before it.
 * Awake leaves adsCount alone, so the counter carries on when the component is created again.
 */
#include "game/ads/AdsIds_KVX.h"

#include "game/ads/AdMob_KVX.h"
#include "game/ads/Lovin_KVX.h"
#include "game/ads/Native_AdsController.h"

namespace wl {

bool AdsIds_KVX::CB_Promotion = false;
int AdsIds_KVX::adsCount = 0;
int AdsIds_KVX::AdPriority0 = 0, AdsIds_KVX::AdPriority1 = 1, AdsIds_KVX::AdPriority2 = 2, AdsIds_KVX::AdPriority3 = 3,
    AdsIds_KVX::AdPriority4 = 4;

WL_REGISTER(AdsIds_KVX) {
  WL_FIELD(bannerPosition);
  WL_FIELD(bannerSize);
  WL_FIELD(adAppId);
  WL_FIELD(adMobBanner);
  WL_FIELD(adMobInterstitial);
  WL_FIELD(adMobRewarded);
  WL_FIELD(adMobNative);
  WL_FIELD(applovinSdkKey);
  WL_FIELD(vidnetAdsId);
}

void AdsIds_KVX::ResetShared() {
  CB_Promotion = false;
  adsCount = 0;
  AdPriority0 = 0, AdPriority1 = 1, AdPriority2 = 2, AdPriority3 = 3, AdPriority4 = 4;
}

void AdsIds_KVX::Awake() {
  if (AdPlatform::internetReachability() != NetworkReachability::NotReachable) {
    RemoteSettings& rs = AdPlatform::Remote();
    rs.Refresh();
    AdPriority0 = rs.GetInt("AdPriority0", 0);
    AdPriority1 = rs.GetInt("AdPriority1", 1);
    AdPriority2 = rs.GetInt("AdPriority2", 2);
    AdPriority3 = rs.GetInt("AdPriority3", 3);
    AdPriority4 = rs.GetInt("AdPriority4", 4);
    CB_Promotion = rs.GetBool("CB_promotion", false);
  } else {
    // The built-in order is written again when offline, because the statics outlive the component
    // and could still hold remote values from an earlier creation.
    AdPriority0 = 0, AdPriority1 = 1, AdPriority2 = 2, AdPriority3 = 3, AdPriority4 = 4;
    CB_Promotion = false;
  }
  AdMob_KVX::bannerPosition = bannerPosition;
  AdMob_KVX::bannerSize = bannerSize;
  AdMob_KVX::rewardedAdID = adMobRewarded;
  Native_AdsController::nativeAdsID = adMobNative;
  AdPlatform::VideoAds().Initialize(vidnetAdsId, false);
  AdMob_KVX::bannerID = adMobBanner;
  AdMob_KVX::interstitialID = adMobInterstitial;
  AdMob_KVX::appId = adAppId;
  Lovin_KVX::sdkKey = applovinSdkKey;
}

}  // namespace wl
