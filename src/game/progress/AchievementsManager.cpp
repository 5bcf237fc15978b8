/*
 * Shows which achievements are claimed or waiting and pays out a claim. OnEnable rebuilds the
 * panel from the saved flags each time it is enabled, and ClaimAchievement changes both the flags
 * and the affected entry, so the panel needs no rebuild after a claim.
 */
#include "game/progress/AchievementsManager.h"

#include "game/Activation.h"
#include "game/progress/DatabaseManager.h"
#include "game/progress/PrefKeys.h"
#include "game/ui/MainMenu.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"

namespace wl {

WL_REGISTER_STRUCT(Achievements) {
  WL_FIELD(claimButton);
  WL_FIELD(claimedImage);
  WL_FIELD(reward);
}

WL_REGISTER(AchievementsManager) {
  WL_FIELD(achievements);
  WL_FIELD(notification);
  WL_RUNTIME(canNotify);
  WL_METHOD(ClaimAchievement);
}

namespace {
// Entry numbers without keys (entry 0) read as locked and unclaimed.
int ReadFlag(std::string_view key) { return key.empty() ? 0 : Prefs::GetInt(key); }
}  // namespace

void AchievementsManager::OnEnable() {
  for (size_t i = 0; i < achievements.size(); ++i) {
    // The index is the achievement number, so entry 0 is a filler that shows neither button nor
    // image.
    const int n = static_cast<int>(i);
    Achievements& a = achievements[i];
    if (ReadFlag(PrefKeys::AchievementClaimed(n)) != 0) {
      SetActiveIfPresent(a.claimedImage, true);
      SetActiveIfPresent(a.claimButton, false);
    } else {
      SetActiveIfPresent(a.claimedImage, false);
      const bool available = ReadFlag(PrefKeys::AchievementAvailable(n)) == 1;
      SetActiveIfPresent(a.claimButton, available);
      if (available) canNotify = true;
    }
  }
  SetActiveIfPresent(notification, canNotify);
  // Reset for the next opening, or a reward claimed since then would still light the badge.
  canNotify = false;
}

void AchievementsManager::ClaimAchievement(int i) {
  // Achievement 6 needs a list of at least seven entries, because entry 0 counts.
  if (i < 1 || i > PrefKeys::AchievementCount || i >= static_cast<int>(achievements.size())) {
    Debug::LogWarning("achievements: no achievement " + std::to_string(i) + " to claim");
    return;
  }
  // The button hides on the first press; a second press in the same frame must not pay again.
  if (Prefs::GetInt(PrefKeys::AchievementClaimed(i)) != 0) return;
  // Once this is set, AchievementRules::Raise no longer makes the achievement available.
  Prefs::SetInt(PrefKeys::AchievementClaimed(i), 1);
  Prefs::SetInt(PrefKeys::AchievementAvailable(i), 0);
  Achievements& a = achievements[i];
  SetActiveIfPresent(a.claimButton, false);
  SetActiveIfPresent(a.claimedImage, true);
  if (DatabaseManager* db = DatabaseManager::instance.get()) db->AddCoins(a.reward);
  SetActiveIfPresent(notification, false);
  // Comes after AddCoins so the menu can pick up the new balance.
  if (auto* menu = FindObjectOfType<MainMenu>(true)) menu->RefreshCoins();
}

}  // namespace wl
