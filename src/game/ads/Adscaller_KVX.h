// An ad caller sits on each panel after which an interstitial may appear. Each time its panel is
// shown it checks connectivity with the scene's probe, then applies the rule of its location: the
// main menu, selection and pause try fixed networks; the game end walks the priority table,
// falling back from one network to the next until one has an interstitial ready.
#pragma once

#include "platform/ads/AdNetworks.h"
#include "platform/core/GameObject.h"

namespace wl {

class Adscaller_KVX : public Behaviour {
 public:
  WL_COMPONENT(Adscaller_KVX, Behaviour)
  enum class AdLocation { MainMenu = 0, Selection = 1, Pause = 2, GameEnd = 3 };
  AdLocation adLocation = AdLocation::MainMenu;
  int count = 0;

  void OnEnable() override;
  void WaitToAdLoad();
  void InternetResponce(bool resp, Ping* ping);
  void AdsCall();
  void ShowMainMenuAd();
  void ShowSelectionAd();
  void ShowPauseAd();
  void AdSequence();
  void AdCallMnager(int adnum);
  void AdmobInterstitail();
  void VidnetInterstitail();
  void ApplovinInterstial();
};

// An ad-loading overlay that removes itself 0.3 seconds after it is shown.
class DestroyAdsLoadPannel : public Behaviour {
 public:
  WL_COMPONENT(DestroyAdsLoadPannel, Behaviour)
  void OnEnable() override;
};

}  // namespace wl
