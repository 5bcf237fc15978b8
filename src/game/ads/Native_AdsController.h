// The native ad panel: requests an AdMob native ad whenever it is shown and fills its own widgets
// with the ad's assets. The loaded handler may run on the network's own thread, so it only stores
// the ad and raises a flag; the widgets are filled in the next frame's update.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdNetworks.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace wl {

enum class AdStatus { FirstCall = 0, Loaded = 1, Progress = 2, Failed = 3 };

class Native_AdsController : public Behaviour {
 public:
  WL_COMPONENT(Native_AdsController, Behaviour)
  bool unifiedNativeAdLoaded = false;
  std::shared_ptr<admob::NativeAd> nativeAd;
  std::shared_ptr<admob::NativeAd> newNativeAd;
  Ref<RawImage> iconTexture;  // supplied, not filled
  Ref<RawImage> mainImage;
  Ref<Text> headline;
  Ref<GameObject> installButton;  // supplied, not filled
  Ref<Text> text_btn;
  Ref<RawImage> adChoice;
  Ref<Text> mainBodyText;
  AdStatus adStatus = AdStatus::FirstCall;
  static std::string nativeAdsID;
  std::vector<Ref<GameObject>> imageObjs;
  Ref<GameObject> nativePanel;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void RequestNativeAd();
  // Requests sent since the engine started (tests).
  int requests() const { return requests_; }

 private:
  std::shared_ptr<admob::AdLoader> loader_;
  int requests_ = 0;
  int shownTexts_ = 0;  // the text catalogue's generation the panel's texts were written in
  void ShowTexts();
};

}  // namespace wl
