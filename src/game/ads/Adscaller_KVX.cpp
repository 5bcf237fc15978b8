/*
 * Leads from a panel being shown, through a connectivity probe, to an ad. A good reply goes to
 * AdsCall, which chooses by location; a bad one goes straight to AdmobInterstitail. AdSequence and
 * the three network methods call each other in turn, with count as the position in the priority
 * table, until one shows an ad or count reaches 4.
 */
#include "game/ads/Adscaller_KVX.h"

#include "game/ads/AdMob_KVX.h"
#include "game/ads/AdsIds_KVX.h"
#include "game/ads/CheckInternetPing_KVX.h"
#include "game/progress/PrefKeys.h"
#include "platform/core/Application.h"
#include "platform/core/Guarded.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"

namespace wl {

WL_REGISTER(Adscaller_KVX) {
  WL_FIELD(adLocation);
  WL_RUNTIME(count);
  WL_METHOD(WaitToAdLoad);
  WL_METHOD(AdsCall);
  WL_METHOD(ShowMainMenuAd);
  WL_METHOD(ShowSelectionAd);
  WL_METHOD(ShowPauseAd);
  WL_METHOD(AdSequence);
  WL_METHOD(AdCallMnager);
  WL_METHOD(AdmobInterstitail);
  WL_METHOD(VidnetInterstitail);
  WL_METHOD(ApplovinInterstial);
}

WL_REGISTER(DestroyAdsLoadPannel) {}

void Adscaller_KVX::OnEnable() {
  // The game-end caller shows only as the player leaves a race's end panel.
  if (adLocation == AdLocation::GameEnd) AdPlatform::NoteRaceEnded();
  Debug::Log("ShowAd");
  WaitToAdLoad();
}

// The reply comes frames later, when this panel may be gone, so the callback holds a Ref and
// checks it before use. With no network, no probe or a probe already busy, no ad is tried.
void Adscaller_KVX::WaitToAdLoad() {
  if (AdPlatform::internetReachability() == NetworkReachability::NotReachable) return;
  CheckInternetPing_KVX* probe = CheckInternetPing_KVX::_instance.get();
  if (!probe) return;
  Ref<Adscaller_KVX> self(this);
  probe->CheckInternetConnection([self](bool ok, Ping* ping) {
    if (Adscaller_KVX* c = self.get()) c->InternetResponce(ok, ping);
  });
}

void Adscaller_KVX::InternetResponce(bool resp, Ping*) {
  if (resp)
    AdsCall();
  else
    AdmobInterstitail();
}

void Adscaller_KVX::AdsCall() {
  switch (adLocation) {
    // With adsCount at 0 this visit only sets it to 1 and shows nothing; a later visit shows an ad
    // if one is ready. Selection and the game end raise the same shared counter.
    case AdLocation::MainMenu:
      if (AdsIds_KVX::adsCount >= 1)
        ShowMainMenuAd();
      else
        AdsIds_KVX::adsCount = 1;
      break;
    case AdLocation::Selection:
      ++AdsIds_KVX::adsCount;
      ShowSelectionAd();
      break;
    case AdLocation::Pause: ShowPauseAd(); break;
    case AdLocation::GameEnd:
      Prefs::SetInt(PrefKeys::AdsShow, 1);
      AdSequence();
      ++AdsIds_KVX::adsCount;
      break;
  }
}

void Adscaller_KVX::ShowMainMenuAd() {
  Guarded([] {
    if (AdMob_KVX::IsInterstitialReady()) AdMob_KVX::ShowInterstitial();
  });
}

void Adscaller_KVX::ShowSelectionAd() { ShowMainMenuAd(); }

void Adscaller_KVX::ShowPauseAd() {
  Guarded([] {
    vidnet::Network& v = AdPlatform::VideoAds();
    applovin::Network& l = AdPlatform::AppLovin();
    if (v.IsReady()) {
      v.Show();
    } else if (l.HasPreloadedInterstitial()) {
      l.ShowInterstitial();
    } else {
      // This preload serves a later pause; AdMob gets the chance to fill the present one.
      l.PreloadInterstitial();
      if (AdMob_KVX::IsInterstitialReady()) AdMob_KVX::ShowInterstitial();
    }
  });
}

// With priorities 0, 1, 2, 3 and nothing ready, counts 0 and 1 both try AdMob, 2 the video network
// and 3 AppLovin, which raises count to 4. No case matches 4, so the chain ends.
void Adscaller_KVX::AdSequence() {
  Guarded([this] {
    switch (count) {
      case 0: AdCallMnager(AdsIds_KVX::AdPriority0); break;
      case 1: AdCallMnager(AdsIds_KVX::AdPriority1); break;
      case 2: AdCallMnager(AdsIds_KVX::AdPriority2); break;
      case 3: AdCallMnager(AdsIds_KVX::AdPriority3); break;
      default: break;
    }
  });
}

void Adscaller_KVX::AdCallMnager(int adnum) {
  Guarded([this, adnum] {
    switch (adnum) {
      case 0:
      case 1: AdmobInterstitail(); break;
      case 2: VidnetInterstitail(); break;
      case 3: ApplovinInterstial(); break;
      default: break;
    }
  });
}

// A shown ad puts count back to 0. Otherwise count moves on one row and AdSequence is entered
// again; the bound keeps these mutual calls from recursing without end.
void Adscaller_KVX::AdmobInterstitail() {
  Guarded([this] {
    if (AdMob_KVX::IsInterstitialReady()) {
      AdMob_KVX::ShowInterstitial();
      count = 0;
    } else if (count <= 3) {
      ++count;
      AdSequence();
    }
  });
}

void Adscaller_KVX::VidnetInterstitail() {
  Guarded([this] {
    vidnet::Network& v = AdPlatform::VideoAds();
    if (v.IsReady()) {
      v.Show();
      count = 0;
    } else if (count <= 3) {
      ++count;
      AdSequence();
    }
  });
}

void Adscaller_KVX::ApplovinInterstial() {
  Guarded([this] {
    applovin::Network& l = AdPlatform::AppLovin();
    if (l.HasPreloadedInterstitial()) {
      l.ShowInterstitial();
      count = 0;
    } else {
      l.PreloadInterstitial();
      if (count <= 3) {
        ++count;
        AdSequence();
      }
    }
  });
}

void DestroyAdsLoadPannel::OnEnable() { Destroy(gameObject(), 0.3f); }

}  // namespace wl
