/*
 * Sets up the game's global state when the menu starts, switches between the menu's panels and
 * pays the daily prizes into the progress store. One stored key decides in Start whether the
 * policy gate or the daily rewards are shown, and AcceptPolicy makes the same switch later. Claims
 * reach the menu through an event it listens to only while enabled. The balance on screen does not
 * follow the store by itself, so each payment of coins is followed by RefreshCoins.
 */
#include "game/ui/MainMenu.h"

#include "game/Activation.h"
#include "game/ads/AdMob_KVX.h"
#include "game/audio/SoundManager.h"
#include "game/progress/DatabaseManager.h"
#include "game/progress/PrefKeys.h"
#include "game/ui/LevelSelection.h"
#include "game/ui/VehicleSelection.h"
#include "packages/rewards/DailyRewards.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"

namespace wl {

WL_REGISTER(MainMenu) {
  WL_FIELD(policyPanel);
  WL_FIELD(mainPanel);
  WL_FIELD(modePanel);
  WL_FIELD(vehicleSelectionPanel);
  WL_FIELD(storePanel);
  WL_FIELD(settingsPanel);
  WL_FIELD(quitPanel);
  WL_FIELD(declineNotice);
  WL_FIELD(coinsText);
  WL_FIELD(dailyRewardObj);
  WL_FIELD(moreGamesPanel);
  WL_FIELD(privacyPolicyURL);
  WL_METHOD(PrivacyPolicy);
  WL_METHOD(AcceptPolicy);
  WL_METHOD(DeclinePolicy);
  WL_METHOD(ShowDeclineNotice);
  WL_METHOD(HideDeclineNotice);
  WL_METHOD(Play);
  WL_METHOD(OpenBikesPanel);
  WL_METHOD(SelectMode);
  WL_METHOD(BackFromModeSelection);
  WL_METHOD(OpenStore);
  WL_METHOD(OpenSettings);
  WL_METHOD(CloseSettings);
  WL_METHOD(RateUs);
  WL_METHOD(MoreGame);
  WL_METHOD(Quit);
  WL_METHOD(QuitYes);
  WL_METHOD(QuitNo);
  WL_METHOD(OnClaimPrizeDailyRewards);
}

namespace {
// The highest vehicle index the daily prizes know of (vehicles 0..22).
constexpr int kLastVehicle = 22;
}  // namespace

void PlayClick() {
  if (SoundManager* s = SoundManager::instance.get()) s->PlayOneShotClip(s->buttonClickClip);
}

void MainMenu::Start() {
  Time::SetTargetFrameRate(60);
  Time::SetTimeScale(1.0f);  // a race left paused must not carry its pause into the menu
  // The key's presence counts, not its value: a stored 0 would pass as accepted too.
  const bool accepted = Prefs::HasKey(PrefKeys::PrivacyPolicy);
  SetActiveIfPresent(policyPanel, !accepted);
  SetActiveIfPresent(dailyRewardObj, accepted);
  if (!Prefs::HasKey(PrefKeys::Controls)) Prefs::SetInt(PrefKeys::Controls, PrefKeys::ControlsDefault);
  // Written before the volume is read below, since that read passes no fallback of its own.
  if (!Prefs::HasKey(PrefKeys::Sound)) Prefs::SetFloat(PrefKeys::Sound, PrefKeys::SoundDefault);
  RefreshCoins();
  // The clamp keeps a stored value outside 0 to 1 from reaching the listener.
  AudioListener::volume = Mathf::Clamp01(Prefs::GetFloat(PrefKeys::Sound));
  AdMob_KVX::DestroyBanner();  // no banner over the menu
  // Behind the menus the circling camera shows the player's own bike, not the row's first.
  if (GameObject* showroom = vehicleSelectionPanel.get())
    if (auto* vs = showroom->GetComponent<VehicleSelection>()) vs->ShowOnPedestal();
}

void MainMenu::OnEnable() {
  // The flag keeps a repeated enable from subscribing again, which could pay one claim twice.
  if (!listening_) listening_ = DailyRewards::ClaimEvent().Subscribe<&MainMenu::OnClaimPrizeDailyRewards>(this);
}

void MainMenu::OnDisable() {
  DailyRewards::ClaimEvent().Unsubscribe(this);
  // Cleared so that the next OnEnable subscribes again.
  listening_ = false;
}

void MainMenu::RefreshCoins() {
  DatabaseManager* db = DatabaseManager::instance.get();
  if (Text* t = coinsText.get(); t && db) t->SetText(std::to_string(db->GetCoins()));
}

void MainMenu::PrivacyPolicy() { Application::OpenURL(Application::Setting("privacyPolicyURL", privacyPolicyURL)); }

// Stores the acceptance that Start looks for on later runs, and releases the daily rewards at once
// instead of at the next start.
void MainMenu::AcceptPolicy() {
  SetActiveIfPresent(policyPanel, false);
  Prefs::SetInt(PrefKeys::PrivacyPolicy, 1);
  SetActiveIfPresent(dailyRewardObj, true);
}

void MainMenu::DeclinePolicy() { Application::Quit(); }

void MainMenu::ShowDeclineNotice() {
  PlayClick();
  // A scene without the notice declines at once, as before.
  if (!declineNotice) return DeclinePolicy();
  SetActiveIfPresent(declineNotice, true);
}

void MainMenu::HideDeclineNotice() {
  PlayClick();
  SetActiveIfPresent(declineNotice, false);
}

// Pays the prize of one day. Without a store nothing is paid, and a day outside 1 to 7 falls
// through to the default and changes nothing.
void MainMenu::OnClaimPrizeDailyRewards(int day) {
  DatabaseManager* db = DatabaseManager::instance.get();
  if (!db) {
    Debug::LogWarning("daily reward: no progress store, prize not paid");
    return;
  }
  switch (day) {
    case 1:
      db->AddCoins(2500);
      RefreshCoins();
      break;
    case 2:
      // Gives the locked vehicle with the lowest index, counting from 1: with 1 and 2 owned and 3
      // locked, it unlocks 3. The break limits the prize to one vehicle; if 1 to 22 are all owned,
      // the loop ends without a change.
      for (int i = 1; i <= kLastVehicle; ++i) {
        if (db->GetVehicleUnlock(i) == 0) {
          db->SetVehicleUnlock(i);
          break;
        }
      }
      break;
    case 3:
      db->AddCoins(10000);
      RefreshCoins();
      break;
    case 4:
      db->AddCoins(25000);
      RefreshCoins();
      break;
    case 5:
      db->AddCoins(50000);
      RefreshCoins();
      break;
    case 6:
      // Ten vehicles, indexes 0 to 9, are unlocked whether or not they are owned already.
      for (int i = 0; i <= 9; ++i) db->SetVehicleUnlock(i);
      if (auto* vs = FindObjectOfType<VehicleSelection>()) vs->MarkAllOwned();
      break;
    case 7:
      db->AddCoins(50000);
      RefreshCoins();
      // 19 is the highest open index, so levels 0 to 19, twenty in each mode, are open afterwards.
      // Both values are written before the level screen is refreshed, because CheckUnlockLevels
      // reads them from the store.
      db->SetWaypointsLevelsUnlocked(19);
      db->SetRacingLevelsUnlocked(19);
      if (auto* ls = FindObjectOfType<LevelSelection>()) ls->CheckUnlockLevels();
      break;
    default: break;
  }
}

void MainMenu::Play() {
  SetActiveIfPresent(modePanel, true);
  SetActiveIfPresent(mainPanel, false);
  PlayClick();
}

// Leads to the showroom without choosing a mode: the stored one stays as it was, unlike in
// SelectMode.
void MainMenu::OpenBikesPanel() {
  SetActiveIfPresent(modePanel, false);
  SetActiveIfPresent(vehicleSelectionPanel, true);
  PlayClick();
}

void MainMenu::SelectMode(int i) {
  // Stored before the vehicle panel opens, so code that runs on its enabling already finds the new
  // mode.
  if (DatabaseManager* db = DatabaseManager::instance.get()) db->SetCurrentMode(i);
  SetActiveIfPresent(vehicleSelectionPanel, true);
  SetActiveIfPresent(modePanel, false);
  PlayClick();
}

void MainMenu::BackFromModeSelection() {
  SetActiveIfPresent(modePanel, false);
  SetActiveIfPresent(mainPanel, true);
  PlayClick();
}

void MainMenu::OpenStore() {
  SetActiveIfPresent(storePanel, true);
  PlayClick();
}

void MainMenu::OpenSettings() {
  SetActiveIfPresent(settingsPanel, true);
  PlayClick();
}

void MainMenu::CloseSettings() {
  SetActiveIfPresent(settingsPanel, false);
  PlayClick();
}

void MainMenu::RateUs() {
  PlayClick();
  // The setting wins; the store address built from the application's own identifier is the
  // fallback.
  Application::OpenURL(Application::Setting("rateUsURL", "market://details?id=" + Application::identifier()));
}

// Tries the in-game list page first, then the "moreGamesURL" setting, with the progress store's
// address as that setting's fallback. If all of these are empty, nothing opens and a warning is
// logged.
void MainMenu::MoreGame() {
  PlayClick();
  if (GameObject* page = moreGamesPanel.get()) {
    page->SetActive(true);
    return;
  }
  DatabaseManager* db = DatabaseManager::instance.get();
  const std::string url = Application::Setting("moreGamesURL", db ? db->moreGamesURL : std::string());
  if (url.empty()) {
    Debug::LogWarning("more games: no address set");
    return;
  }
  Application::OpenURL(url);
}

// Only asks; the game ends in QuitYes.
void MainMenu::Quit() { SetActiveIfPresent(quitPanel, true); }

void MainMenu::QuitYes() {
  PlayClick();
  Application::Quit();
}

void MainMenu::QuitNo() { SetActiveIfPresent(quitPanel, false); }

}  // namespace wl
