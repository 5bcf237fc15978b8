/*
 * Remembers which coin pack was asked for, requests a rewarded video, and pays when RewardUser is
 * called. The four pack methods go through Request, which leaves the pack number in currentReward
 * for RewardUser to choose the payout by. Packs 1 and 4 pay on every call, while 2 and 3 count
 * calls up to a target, pay and start again from zero.
 */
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
  WL_FIELD(coinsText);
  WL_FIELD(reward1Text);
  WL_FIELD(reward2Text);
  WL_FIELD(reward3Text);
  WL_FIELD(storePanel);
  WL_RUNTIME(v2Count);
  WL_RUNTIME(v3Count);
  WL_RUNTIME(currentReward);
  WL_FIELD(v1Target);
  WL_FIELD(v2Target);
  WL_FIELD(v3Target);
  WL_METHOD(RewardCoinPack1);
  WL_METHOD(RewardCoinPack2);
  WL_METHOD(RewardCoinPack3);
  WL_METHOD(RewardCoinPack4);
  WL_METHOD(RewardUser);
  WL_METHOD(OpenStore);
  WL_METHOD(CloseStore);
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
  // Pack 1 pays on a single video and has no counter, so its label has a fixed 0.
  if (Text* t = reward1Text.get()) t->SetText("0 / " + std::to_string(v1Target));
  if (Text* t = reward2Text.get()) t->SetText(Progress(v2Count, v2Target));
  if (Text* t = reward3Text.get()) t->SetText(Progress(v3Count, v3Target));
}

void Store::ShowCoins() {
  DatabaseManager* db = DatabaseManager::instance.get();
  if (Text* t = coinsText.get(); t && db) t->SetText(std::to_string(db->GetCoins()));
}

void Store::Request(int pack) {
  // Set before the request, because RewardUser takes no argument and learns the pack only from
  // here.
  currentReward = pack;
  RewardedAdsController::Request();
}

void Store::RewardCoinPack1() { Request(1); }
void Store::RewardCoinPack2() { Request(2); }
void Store::RewardCoinPack3() { Request(3); }
void Store::RewardCoinPack4() { Request(4); }

void Store::RewardUser() {
  DatabaseManager* db = DatabaseManager::instance.get();
  // Leaves before a counter is raised, so a video that cannot be paid does not count towards a
  // target.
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
      // With a target of 5, four calls only raise the count; the fifth sets it back to 0 and adds
      // 5000 coins. The reset comes before the label and the preference are written, so both get 0
      // and not 5.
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
    // currentReward is 0 until a pack is requested, and that pays nothing.
    default: break;
  }
}

void Store::OpenStore() { SetActiveIfPresent(storePanel, true); }

void Store::CloseStore() { SetActiveIfPresent(storePanel, false); }

}  // namespace wl
