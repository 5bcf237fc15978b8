// The main menu: prepares the run's global state when the menu scene starts, holds the daily
// rewards behind the privacy-policy gate on a first run, pays the daily prize, and routes the
// menu's buttons to the other screens.
#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace wl {

class MainMenu : public Behaviour {
 public:
  WL_COMPONENT(MainMenu, Behaviour)
  Ref<GameObject> policyPanel;
  Ref<GameObject> mainPanel;
  Ref<GameObject> modePanel;
  Ref<GameObject> vehicleSelectionPanel;
  Ref<GameObject> storePanel;
  Ref<GameObject> settingsPanel;
  Ref<GameObject> quitPanel;
  // Said over the gate before a decline quits: the game needs the policy accepted to play.
  Ref<GameObject> declineNotice;
  Ref<Text> coinsText;
  Ref<GameObject> dailyRewardObj;
  // The "More games" list page; without one, MoreGame opens the store's more-games address.
  Ref<GameObject> moreGamesPanel;
  // The policy page the gate links to (the store's own copy of the address is never read); the
  // "privacyPolicyURL" setting overrides it. By default the page shipped with the game.
  std::string privacyPolicyURL = "page:privacy.html";

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void PrivacyPolicy();
  void AcceptPolicy();
  void DeclinePolicy();
  // The gate's Decline asks first; the notice's Quit declines, its Back returns to the gate.
  void ShowDeclineNotice();
  void HideDeclineNotice();
  void Play();
  void OpenBikesPanel();
  void SelectMode(int i);
  void BackFromModeSelection();
  void OpenStore();
  void OpenSettings();
  void CloseSettings();
  void RateUs();
  void MoreGame();
  void Quit();
  void QuitYes();
  void QuitNo();

  // The daily rewards package's claim event, with the day number 1..7.
  void OnClaimPrizeDailyRewards(int day);
  // Writes the store's balance into coinsText.
  void RefreshCoins();

 private:
  bool listening_ = false;
};

// Plays the shared click sound if the sound manager is alive.
void PlayClick();

}  // namespace wl
