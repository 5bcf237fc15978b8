#include "game/ui/Store.h"

#include "game/Activation.h"
#include "game/ads/RewardedAdsController.h"
#include "game/progress/DatabaseManager.h"
#include "game/progress/PrefKeys.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"

namespace wl {

WL_REGISTER(Store) {
  r.Field("coinsText", &Store::coinsText);
  r.Field("reward1Text", &Store::reward1Text);
  r.Field("reward2Text", &Store::reward2Text);
  r.Field("reward3Text", &Store::reward3Text);
  r.Field("storePanel", &Store::storePanel);
  r.Field("v2Count", &Store::v2Count);
  r.Field("v3Count", &Store::v3Count);
  r.Field("currentReward", &Store::currentReward);
  r.Field("v1Target", &Store::v1Target);
  r.Field("v2Target", &Store::v2Target);
  r.Field("v3Target", &Store::v3Target);
  r.Method("RewardCoinPack1", &Store::RewardCoinPack1);
  r.Method("RewardCoinPack2", &Store::RewardCoinPack2);
  r.Method("RewardCoinPack3", &Store::RewardCoinPack3);
  r.Method("RewardCoinPack4", &Store::RewardCoinPack4);
  r.Method("RewardUser", &Store::RewardUser);
  r.Method("OpenStore", &Store::OpenStore);
  r.Method("CloseStore", &Store::CloseStore);
}

namespace {
std::string Progress(int count, int target) { return std::to_string(count) + " / " + std::to_string(target); }
}  // namespace

Store* Store::Shown() { return FindObjectOfType<Store>(); }

void Store::OnEnable() {
  if (Text* t = coinsText.get()) t->SetText(std::to_string(Prefs::GetInt(PrefKeys::Coins)));
  ShowLabels();
}

void Store::ShowLabels() {
  if (Text* t = reward1Text.get()) t->SetText("0 / " + std::to_string(v1Target));
  if (Text* t = reward2Text.get()) t->SetText(Progress(v2Count, v2Target));
  if (Text* t = reward3Text.get()) t->SetText(Progress(v3Count, v3Target));
}

void Store::ShowCoins() {
  DatabaseManager* db = DatabaseManager::instance.get();
  if (Text* t = coinsText.get(); t && db) t->SetText(std::to_string(db->GetCoins()));
}

void Store::Request(int pack) {
  currentReward = pack;
  RewardedAdsController::Request();
}

void Store::RewardCoinPack1() { Request(1); }
void Store::RewardCoinPack2() { Request(2); }
void Store::RewardCoinPack3() { Request(3); }
void Store::RewardCoinPack4() { Request(4); }

void Store::RewardUser() {
  DatabaseManager* db = DatabaseManager::instance.get();
  if (!db) {
    Debug::LogWarning("coin store: no progress store, reward not paid");
    return;
  }
  switch (currentReward) {
    case 1:
      db->AddCoins(500);
      ShowCoins();
      break;
    case 2:
      if (++v2Count >= v2Target) {
        v2Count = 0;
        db->AddCoins(5000);
        ShowCoins();
      }
      if (Text* t = reward2Text.get()) t->SetText(Progress(v2Count, v2Target));
      Prefs::SetInt(PrefKeys::Video2Count, v2Count);
      break;
    case 3:
      if (++v3Count >= v3Target) {
        v3Count = 0;
        db->AddCoins(10000);
        ShowCoins();
      }
      if (Text* t = reward3Text.get()) t->SetText(Progress(v3Count, v3Target));
      Prefs::SetInt(PrefKeys::Video3Count, v3Count);
      break;
    case 4:
      db->AddCoins(100);
      ShowCoins();
      break;
    default: break;
  }
}

void Store::OpenStore() {
  SetActiveIfPresent(storePanel, true);
}

void Store::CloseStore() {
  SetActiveIfPresent(storePanel, false);
}

}  // namespace wl
