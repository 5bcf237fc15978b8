#include "game/ads/RewardedAdsController.h"

#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "platform/core/Scene.h"
#include "platform/ui/Toast.h"

namespace wl {

namespace {
const std::string kNoVideoText = "Video ad not available at this time";
}  // namespace

Ref<RewardedAdsController> RewardedAdsController::Instance;

WL_REGISTER(RewardedAdsController) { WL_METHOD(ShowRewardedAd); }

void RewardedAdsController::Awake() {
  if (Instance && Instance.get() != this) {
    // A later scene's copy: the first front door stays for the run.
    Destroy(gameObject());
    return;
  }
  Instance = this;
  DontDestroyOnLoad(gameObject());
}

void RewardedAdsController::OnDestroy() {
  if (Instance.raw() == this) Instance.reset();
}

void RewardedAdsController::ShowRewardedAd() {
  // No network has a video ready (none is connected in this build).
  Toast::Show(Localized(loc::kNoVideo, kNoVideoText), Toast::kShort);
}

void RewardedAdsController::Request() {
  if (auto* c = Instance.get())
    c->ShowRewardedAd();
  else
    Toast::Show(Localized(loc::kNoVideo, kNoVideoText), Toast::kShort);
}

}  // namespace wl
