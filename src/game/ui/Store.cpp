/*
 * Pays coins for rewarded videos, driven by one table of packs. A pack button notes its number in
 * currentReward and asks for a video; RewardUser later uses that number to find the pack and
 * either pays at once or adds one to the pack's run. Run counts live in the component while it is
 * shown and in the preferences between times, so OnEnable has to load them before the labels are
 * written. Balances change through DatabaseManager, and without it no reward is paid or counted.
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
// The order is part of the contract: the buttons pass 1 to 4 and RewardUser reads element n - 1,
// so moving a row changes what a button pays. Member pointers keep the table constant while the
// counts, targets and labels stay in each Store.
constexpr CoinPack kPacks[] = {
    {500, nullptr, &Store::v1Target, &Store::reward1Text, {}},
    {5000, &Store::v2Count, &Store::v2Target, &Store::reward2Text, PrefKeys::Video2Count},
    {10000, &Store::v3Count, &Store::v3Target, &Store::reward3Text, PrefKeys::Video3Count},
    {100, nullptr, nullptr, nullptr, {}},
};
}  // namespace

std::span<const CoinPack> Store::Packs() { return kPacks; }

Store* Store::Shown() { return FindObjectOfType<Store>(); }

void Store::OnEnable() {
  // The balance comes straight from the preferences here, so the label is filled even when there
  // is no DatabaseManager.
  if (Text* t = coinsText.get()) t->SetText(std::to_string(Prefs::GetInt(PrefKeys::Coins)));
  for (const CoinPack& p : kPacks) {
    // The runs outlive the scene: a race between two videos must not cost the first one. A stored
    // count outside the run (hand-edited or from a longer run) starts the run again.
    if (p.count) {
      const int stored = Prefs::GetInt(p.key, 0);
      // With a target of 5, a stored 4 is kept, while a stored 5 or -1 becomes 0.
      this->*p.count = stored >= 0 && stored < this->*p.target ? stored : 0;
    }
    ShowProgress(p);
  }
}

void Store::ShowProgress(const CoinPack& pack) {
  // This check also guards the target below: the pack without a label has a null target pointer,
  // which must not be followed.
  if (!pack.label) return;
  if (Text* t = (this->*pack.label).get())
    t->SetText(std::to_string(pack.count ? this->*pack.count : 0) + " / " + std::to_string(this->*pack.target));
}

void Store::ShowCoins() {
  DatabaseManager* db = DatabaseManager::instance.get();
  if (Text* t = coinsText.get(); t && db) t->SetText(std::to_string(db->GetCoins()));
}

void Store::Request(int pack) {
  // Noted before the request goes out, so the pack is known whenever RewardUser runs. A later
  // request replaces it.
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
  // currentReward starts at 0, so a reward that arrives before any request pays nothing.
  if (currentReward < 1 || currentReward > static_cast<int>(std::size(kPacks))) return;
  const CoinPack& p = kPacks[currentReward - 1];
  if (!p.count) {
    db->AddCoins(p.coins);
    ShowCoins();
    return;
  }
  int& n = this->*p.count;
  // With a count of 4 and a target of 5, this video makes 5: the pack pays its 5000 coins and the
  // run starts again at 0.
  if (++n >= this->*p.target) {
    n = 0;
    db->AddCoins(p.coins);
    ShowCoins();
  }
  // Shown and stored after the possible reset, so a finished run leaves 0 in both the label and
  // the preferences.
  ShowProgress(p);
  Prefs::SetInt(p.key, n);
}

void Store::OpenStore() { SetActiveIfPresent(storePanel, true); }

void Store::CloseStore() { SetActiveIfPresent(storePanel, false); }

}  // namespace wl
