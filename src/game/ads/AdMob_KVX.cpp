/*
 * Sets up AdMob for the game and keeps one banner, one interstitial and one rewarded ad in static
 * members, so the ads outlive the component that started them. Start initialises the SDK, settles
 * the banner's size and position and loads the two full-screen ads; a banner is loaded only when
 * RequestBanner is called. A request creates the ad, attaches its handlers and then loads it, so
 * no event is raised before its handler is there. The handlers capture no component and work
 * through the static members alone, and closing a full-screen ad loads the next one.
 */
#include "game/ads/AdMob_KVX.h"

#include "game/ads/Data_KVX.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Toast.h"

namespace wl {

std::shared_ptr<admob::BannerView> AdMob_KVX::bannerView;
std::shared_ptr<admob::InterstitialAd> AdMob_KVX::interstitial;
std::shared_ptr<admob::RewardedAd> AdMob_KVX::rewardedAd;
std::string AdMob_KVX::bannerID, AdMob_KVX::interstitialID, AdMob_KVX::appId, AdMob_KVX::rewardedAdID;
BannerSize AdMob_KVX::bannerSize = BannerSize::Banner;
BannerPosition AdMob_KVX::bannerPosition = BannerPosition::Bottom;
admob::AdSize AdMob_KVX::adSize = admob::AdSize::Banner();
admob::AdPosition AdMob_KVX::adPosition = admob::AdPosition::Bottom;
// The component now in charge; Start hands this over when a newer copy arrives.
Ref<AdMob_KVX> AdMob_KVX::live_;

WL_REGISTER(AdMob_KVX) {}

// Drops the shared ads without calling Destroy on them. The ids and the banner's size and position
// stay as they were.
void AdMob_KVX::ResetShared() {
  bannerView.reset();
  interstitial.reset();
  rewardedAd.reset();
}

// There is no default case, so a compiler can warn when a new position is added. Bottom leaves the
// switch for the final return, which also catches values outside the enum.
admob::AdPosition AdMob_KVX::PositionFor(BannerPosition p) {
  switch (p) {
    case BannerPosition::Top: return admob::AdPosition::Top;
    case BannerPosition::TopLeft: return admob::AdPosition::TopLeft;
    case BannerPosition::TopRight: return admob::AdPosition::TopRight;
    case BannerPosition::BottomLeft: return admob::AdPosition::BottomLeft;
    case BannerPosition::BottomRight: return admob::AdPosition::BottomRight;
    case BannerPosition::Center: return admob::AdPosition::Center;
    case BannerPosition::Bottom: break;
  }
  return admob::AdPosition::Bottom;
}

// Turns pixels into the device-independent width an adaptive banner is asked for: 1080 pixels at
// scale 3 give 360. A safe area of zero or less falls back to the screen's width, a scale of zero
// or less counts as 1, and the fraction is cut off.
int AdMob_KVX::AdaptiveWidth(float safeAreaWidth, float screenWidth, float deviceScale) {
  const float px = safeAreaWidth > 0 ? safeAreaWidth : screenWidth;
  return static_cast<int>(px / (deviceScale > 0 ? deviceScale : 1.0f));
}

void AdMob_KVX::Start() {
  admob::Network& sdk = AdPlatform::AdMob();
  sdk.SetPauseDuringFullScreenAds(true);
  sdk.Initialize(appId);
  // A copy that arrives with its scene starts the SDK and the two full-screen ads again, then
  // stays in place of the older one, so copies do not pile up over a long run.
  if (AdMob_KVX* old = live_.get(); old && old != this) Destroy(old->gameObject());
  live_ = this;
  DontDestroyOnLoad(gameObject());
  // Position and size are worked out once here and read by RequestBanner, so a later change to
  // bannerPosition or bannerSize does not reach the banner until Start runs again.
  adPosition = PositionFor(bannerPosition);
  switch (bannerSize) {
    case BannerSize::SmartBanner: adSize = admob::AdSize::SmartBanner(); break;
    case BannerSize::MediumRectangle: adSize = admob::AdSize::MediumRectangle(); break;
    case BannerSize::IABBanner: adSize = admob::AdSize::IABBanner(); break;
    case BannerSize::Leaderboard: adSize = admob::AdSize::Leaderboard(); break;
    case BannerSize::Adaptive: {
      // The desktop has no notch: its safe area is the whole screen.
      const int w =
          AdaptiveWidth(static_cast<float>(Screen::width), static_cast<float>(Screen::width), sdk.DeviceScale());
      Debug::Log("requesting width: " + std::to_string(w));
      adSize = sdk.AnchoredAdaptiveBannerAdSizeWithWidth(w);
      break;
    }
    case BannerSize::Banner: adSize = admob::AdSize::Banner(); break;
  }
  RequestInterstitial();
  CreateAndLoadRewardedAd();
}

// An older copy may be destroyed after its successor has taken over, so the reference is cleared
// only if it still names this component.
void AdMob_KVX::OnDestroy() {
  if (live_.raw() == this) live_.reset();
}

admob::AdRequest AdMob_KVX::CreateAdRequest() { return admob::AdRequest{{kTestDeviceId}}; }

// The previous banner is destroyed first, because replacing the pointer alone would not tell the
// SDK to take it down.
void AdMob_KVX::RequestBanner() {
  if (bannerView) bannerView->Destroy();
  bannerView = AdPlatform::AdMob().CreateBanner(bannerID, adSize, adPosition);
  bannerView->OnAdLoaded = [] { Debug::Log("HandleAdLoaded event received."); };
  bannerView->OnAdFailedToLoad = [](const std::string& m) {
    Debug::Log("HandleFailedToReceiveAd event received with message: " + m);
  };
  bannerView->OnAdOpening = [] { Debug::Log("HandleAdOpened event received"); };
  bannerView->OnAdClosed = [] { Debug::Log("HandleAdClosed event received"); };
  bannerView->OnAdLeavingApplication = [] { Debug::Log("HandleAdLeftApplication event received"); };
  bannerView->LoadAd(CreateAdRequest());
}

// Hiding keeps the view and its ad, unlike DestroyBanner. Without a banner both do nothing.
void AdMob_KVX::HideBanner() {
  if (bannerView) bannerView->Hide();
}

void AdMob_KVX::DestroyBanner() {
  if (bannerView) bannerView->Destroy();
}

void AdMob_KVX::RequestInterstitial() {
  if (interstitial) interstitial->Destroy();
  interstitial = AdPlatform::AdMob().CreateInterstitial(interstitialID);
  interstitial->OnAdLoaded = [] { Debug::Log("HandleInterstitialLoaded event received."); };
  interstitial->OnAdFailedToLoad = [](const std::string& m) {
    Debug::Log("HandleInterstitialFailedToLoad event received with message: " + m);
  };
  interstitial->OnAdOpening = [] { Debug::Log("HandleInterstitialOpened event received"); };
  interstitial->OnAdClosed = [] {
    RequestInterstitial();
    Debug::Log("HandleInterstitialClosed event received");
  };
  interstitial->OnAdLeavingApplication = [] { Debug::Log("HandleInterstitialLeftApplication event received"); };
  interstitial->LoadAd(CreateAdRequest());
}

// More than a query: when the answer is false it also replaces the current interstitial, even one
// still loading, and starts a new load. Leave time between calls, or the load keeps starting over.
bool AdMob_KVX::IsInterstitialReady() {
  if (interstitial && interstitial->IsLoaded()) return true;
  RequestInterstitial();
  return false;
}

void AdMob_KVX::ShowInterstitial() {
  if (interstitial) interstitial->Show();
  RequestInterstitial();
}

// Puts a new rewarded ad in place of the old one. The events that need no reaction get empty
// handlers.
void AdMob_KVX::CreateAndLoadRewardedAd() {
  rewardedAd = AdPlatform::AdMob().CreateRewarded(rewardedAdID);
  rewardedAd->OnAdLoaded = [] {};
  rewardedAd->OnAdFailedToLoad = [](const std::string&) {};
  rewardedAd->OnAdOpening = [] {};
  rewardedAd->OnAdFailedToShow = [](const std::string&) {};
  // The reward is granted here and not on closing, so an ad closed early gives nothing unless the
  // SDK has reported it as earned.
  rewardedAd->OnUserEarnedReward = [](const admob::Reward&) {
    Data_KVX::RewardedAdWatched();
    static const std::string kRewardText = "Reward hase added";
    Toast::Show(Localized(loc::kRewardAdded, kRewardText), Toast::kShort);
  };
  rewardedAd->OnAdClosed = [] { CreateAndLoadRewardedAd(); };
  rewardedAd->LoadAd(CreateAdRequest());
}

// Shows the ad only if it has loaded. Otherwise a new load starts and nothing is shown when it
// finishes, so the player has to ask again.
void AdMob_KVX::ShowRewardedAdmob() {
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardedAd->Show();
    return;
  }
  CreateAndLoadRewardedAd();
  Debug::Log("Rewarded ad is not ready yet");
}

}  // namespace wl
