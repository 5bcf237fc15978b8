// The stand-in for the video network: two placements, the interstitial ("") and "rewardedVideo",
// each ready once its load has finished and loaded again after every showing.
#include "platform/ads/internal/LocalAds.h"

namespace wl::local_ads {

namespace {

constexpr const char* kRewarded = "rewardedVideo";  // every other placement is an interstitial

class LocalVideoAds final : public vidnet::Network {
 public:
  void Initialize(const std::string& gameId, bool) override {
    init_ = !gameId.empty();
    if (!init_) return;
    for (const char* p : {"", kRewarded}) LoadPlacement(p);
  }
  bool IsReady(const std::string& placement) override {
    auto it = ready_.find(placement);
    // The cap hides a loaded interstitial without clearing its flag; rewarded videos are exempt.
    if (placement != kRewarded && S().InterstitialCapped()) return false;
    return init_ && it != ready_.end() && it->second;
  }
  void Show(const std::string& placement, std::function<void(vidnet::ShowResult)> onFinish) override {
    auto report = [onFinish](vidnet::ShowResult r) {
      if (onFinish) onFinish(r);
    };
    if (!IsReady(placement) || S().settings.showFails) {
      // Posted, so onFinish does not run inside Show itself. The ready flag is left alone, so a
      // show failed by the setting does not use up the ad.
      S().Post([report] { report(vidnet::ShowResult::Failed); });
      return;
    }
    ready_[placement] = false;
    const bool rewarded = placement == kRewarded;
    S().ShowCard(rewarded ? CardKind::Video : CardKind::Interstitial,
                 [this, report, placement, rewarded](bool finished) {
                   // An interstitial counts as Finished however it closes; only a rewarded video
                   // closed before its end is Skipped.
                   report(finished || !rewarded ? vidnet::ShowResult::Finished : vidnet::ShowResult::Skipped);
                   LoadPlacement(placement);
                 });
  }

  void Reset() {
    init_ = false;
    ready_.clear();
  }

 private:
  void LoadPlacement(const std::string& placement) {
    S().CountLoad("vidnet");
    const uint32_t gen = S().generation;
    // Without a fill the flag stays as it was and no retry is scheduled. A load begun before an
    // engine restart fails the generation comparison, so it cannot mark a placement ready in the
    // new run.
    S().After(S().settings.latency, [this, placement, gen] {
      if (gen == S().generation && S().settings.fillVidnet && !S().Offline()) ready_[placement] = true;
    });
  }

  bool init_ = false;
  std::map<std::string, bool, std::less<>> ready_;
};

LocalVideoAds& Net() {
  static LocalVideoAds* n = new LocalVideoAds;
  return *n;
}

}  // namespace

void ResetVideoAds() { Net().Reset(); }

}  // namespace wl::local_ads

namespace wl {
vidnet::Network& AdPlatform::VideoAds() { return local_ads::Net(); }
}  // namespace wl
