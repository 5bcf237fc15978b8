// The advertising layer's single configuration point: the networks' identifiers and the banner's
// size and position (scene-supplied), the remote network priority table, the shared ad request
// counter and the cross-promotion switch. Each creation reads the remote settings again, hands the
// identifiers to the adapters and initialises the video-ad network.
#pragma once

#include <string>

#include "platform/ads/AdNetworks.h"
#include "platform/core/GameObject.h"

namespace wl {

class AdsIds_KVX : public Behaviour {
 public:
  WL_COMPONENT(AdsIds_KVX, Behaviour)
  static bool CB_Promotion;
  static int adsCount;
  static int AdPriority0, AdPriority1, AdPriority2, AdPriority3, AdPriority4;

  BannerPosition bannerPosition = BannerPosition::Bottom;
  BannerSize bannerSize = BannerSize::Banner;
  std::string adAppId;
  std::string adMobBanner, adMobInterstitial, adMobRewarded, adMobNative;
  std::string applovinSdkKey;
  std::string vidnetAdsId;

  void Awake() override;
  // The shared values back to their start-of-run state (tests, a new engine run).
  static void ResetShared();
};

}  // namespace wl
