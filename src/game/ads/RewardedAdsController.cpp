/*
 * Offers a rewarded video from the first of three networks that has one ready: AdMob, then the
 * video network, then AppLovin. The video network's outcome comes back to Report, which grants the
 * reward or tells the player why there is none. One controller, held in Instance, outlives scene
 * loads, and Request is the static way to reach it.
 */
#include "game/ads/RewardedAdsController.h"

#include "game/ads/AdMob_KVX.h"
#include "game/ads/Data_KVX.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/ui/Toast.h"

namespace wl {

namespace {
const std::string kNoVideoText = "Video ad not available at this time";
const std::string kFailedText = "The ad failed to load";
const std::string kTryAgainText = "try again to get reward";
const std::string kRewardText = "Reward hase added";
}  // namespace

Ref<RewardedAdsController> RewardedAdsController::Instance;

WL_REGISTER(RewardedAdsController) {
  WL_METHOD(ShowRewardedAd);
  WL_METHOD(ShowRewarded);
}

void RewardedAdsController::Awake() {
  if (Instance && Instance.get() != this) {
    // A later scene's copy: the first front door stays for the run.
    Destroy(gameObject());
    // Leaves before the lines below, so the copy neither takes over Instance nor is kept across
    // scene loads.
    return;
  }
  Instance = this;
  DontDestroyOnLoad(gameObject());
}

void RewardedAdsController::OnDestroy() {
  // A discarded copy is destroyed too, and must not clear the reference to the controller that
  // stays.
  if (Instance.raw() == this) Instance.reset();
}

void RewardedAdsController::ShowRewardedAd() {
  if (AdMob_KVX::rewardedAd && AdMob_KVX::rewardedAd->IsLoaded()) {
    AdMob_KVX::ShowRewardedAdmob();
  } else if (vidnet::Network& v = AdPlatform::VideoAds(); v.IsReady("rewardedVideo")) {
    // The result counts even if this front door is gone by then.
    v.Show("rewardedVideo", [](vidnet::ShowResult r) { Report(r); });
  } else if (applovin::Network& l = AdPlatform::AppLovin(); l.IsIncentInterstitialReady()) {
    // No callback is handed over here, so this outcome does not pass through Report; Lovin_KVX
    // listens for the network's event texts.
    l.ShowRewardedInterstitial();
  } else {
    Toast::Show(Localized(loc::kNoVideo, kNoVideoText), Toast::kShort);
  }
}

void RewardedAdsController::ShowRewarded() { AdMob_KVX::ShowRewardedAdmob(); }

void RewardedAdsController::HandleShowResult(vidnet::ShowResult result) { Report(result); }

// Static, so the callback from ShowRewardedAd needs no living controller.
void RewardedAdsController::Report(vidnet::ShowResult result) {
  switch (result) {
    case vidnet::ShowResult::Failed:
      Toast::Show(Localized(loc::kAdLoadFailed, kFailedText), Toast::kShort);
      Debug::LogError("The ad failed to be shown.");
      break;
    case vidnet::ShowResult::Skipped:
      Debug::Log("The ad was skipped before reaching the end.");
      Toast::Show(Localized(loc::kTryAgain, kTryAgainText), Toast::kShort);
      break;
    case vidnet::ShowResult::Finished:
      Debug::Log("The ad was successfully shown.");
      // Finished is the one result that pays out; the wanted reward must have been stored before
      // the video was asked for.
      Data_KVX::RewardedAdWatched();
      Toast::Show(Localized(loc::kRewardAdded, kRewardText), Toast::kShort);
      break;
  }
}

void RewardedAdsController::Request() {
  if (auto* c = Instance.get())
    c->ShowRewardedAd();
  else
    Toast::Show(Localized(loc::kNoVideo, kNoVideoText), Toast::kShort);
}

}  // namespace wl
