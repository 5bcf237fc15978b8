/*
 * Hands a watched ad's reward to one receiver at most; with neither a GameManager nor a Store
 * found, only the log line results.
 */
#include "game/ads/Data_KVX.h"

#include "game/race/GameManager.h"
#include "game/ui/Store.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"

namespace wl {

void Data_KVX::RewardedAdWatched() {
  if (GameManager* gm = GameManager::instance.get()) {
    gm->RewardUser();
  } else if (auto* store = FindObjectOfType<Store>(true)) {
    store->RewardUser();
  }
  Debug::Log("Reward Received");
}

}  // namespace wl
