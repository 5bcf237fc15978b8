// The coin store: four free coin packs paid for watching rewarded videos, two after one video and
// two after a run of 5 or 10, with progress labels. Payouts arrive through RewardUser.
#pragma once

#include <span>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace wl {

class Store;

// One coin pack: what it pays and, for a pack paid after a run of videos, the store's count, the
// run's length and the key the count is kept under. A pack with a label shows count / target.
struct CoinPack {
  int coins;
  int Store::*count;        // null: pays after every video
  int Store::*target;       // the videos needed (shown on the label; a one-video pack never counts)
  Ref<Text> Store::*label;  // null: no progress label
  std::string_view key;     // where count is stored
};

class Store : public Behaviour {
 public:
  WL_COMPONENT(Store, Behaviour)
  Ref<Text> coinsText;
  Ref<Text> reward1Text;
  Ref<Text> reward2Text;
  Ref<Text> reward3Text;
  Ref<GameObject> storePanel;
  int v2Count = 0;
  int v3Count = 0;
  int currentReward = 0;
  int v1Target = 1;
  int v2Target = 5;
  int v3Target = 10;

  void OnEnable() override;

  void RewardCoinPack1();
  void RewardCoinPack2();
  void RewardCoinPack3();
  void RewardCoinPack4();
  void RewardUser();
  void OpenStore();
  void CloseStore();

  // The store shown now, if any (where a reward goes when no race controller is alive).
  static Store* Shown();
  // Packs 1 to 4 in order (pack n is element n - 1).
  static std::span<const CoinPack> Packs();

 private:
  void Request(int pack);
  void ShowCoins();
  void ShowProgress(const CoinPack& pack);
};

}  // namespace wl
