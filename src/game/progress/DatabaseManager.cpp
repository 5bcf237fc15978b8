#include "game/progress/DatabaseManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/progress/PrefKeys.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"

namespace wl {

Ref<DatabaseManager> DatabaseManager::instance;

void DatabaseManager::Awake() {
  const bool first = !instance;
  if (first)
    instance = this;
  else
    Destroy(gameObject());  // a copy from a scene loaded again: the first store stays
  coins = Prefs::GetInt(PrefKeys::Coins, 0);
  // Only the kept store moves to the persistent scene: moving a doomed copy would carry its
  // scene siblings along when it sits under a shared root.
  if (first) DontDestroyOnLoad(gameObject());
}

int DatabaseManager::GetCoins() const { return coins; }

namespace {
// The balance saturates at the ends of int instead of wrapping round to the other sign.
int Saturated(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
}  // namespace

void DatabaseManager::AddCoins(int i) {
  coins = Saturated(int64_t{coins} + i);
  Prefs::SetInt(PrefKeys::Coins, coins);
}

void DatabaseManager::SubtractCoins(int i) {
  coins = Saturated(int64_t{coins} - i);
  Prefs::SetInt(PrefKeys::Coins, coins);
}

int DatabaseManager::GetVehicleUnlock(int i) const { return Prefs::GetInt(PrefKeys::VehicleKey(i)); }
void DatabaseManager::SetVehicleUnlock(int i) { Prefs::SetInt(PrefKeys::VehicleKey(i), 1); }

int DatabaseManager::GetCurrentVehicle() const { return Prefs::GetInt(PrefKeys::CurrentVehicle); }
void DatabaseManager::SetCurrentVehicle(int i) { Prefs::SetInt(PrefKeys::CurrentVehicle, i); }

int DatabaseManager::GetRacingLevelsUnlocked() const { return Prefs::GetInt(PrefKeys::LevelsUnlockedRacing); }
void DatabaseManager::SetRacingLevelsUnlocked(int i) { Prefs::SetInt(PrefKeys::LevelsUnlockedRacing, i); }

int DatabaseManager::GetWaypointsLevelsUnlocked() const { return Prefs::GetInt(PrefKeys::LevelsUnlockedWaypoints); }
void DatabaseManager::SetWaypointsLevelsUnlocked(int i) { Prefs::SetInt(PrefKeys::LevelsUnlockedWaypoints, i); }

int DatabaseManager::GetCurrentLevel() const { return Prefs::GetInt(PrefKeys::CurrentLevel); }
void DatabaseManager::SetCurrentLevel(int i) { Prefs::SetInt(PrefKeys::CurrentLevel, i); }

int DatabaseManager::GetCurrentMode() const { return Prefs::GetInt(PrefKeys::Mode); }
void DatabaseManager::SetCurrentMode(int i) { Prefs::SetInt(PrefKeys::Mode, i); }

int DatabaseManager::GetGenericInt(const std::string& key) const { return Prefs::GetInt(key); }
void DatabaseManager::SetGenericInt(const std::string& key, int value) { Prefs::SetInt(key, value); }
float DatabaseManager::GetGenericFloat(const std::string& key) const { return Prefs::GetFloat(key); }
void DatabaseManager::SetGenericFloat(const std::string& key, float value) { Prefs::SetFloat(key, value); }
std::string DatabaseManager::GetGenericString(const std::string& key) const { return Prefs::GetString(key); }
void DatabaseManager::SetGenericString(const std::string& key, const std::string& value) {
  Prefs::SetString(key, value);
}

// Buttons and delayed calls reach the operations that take no argument or one integer; the
// getters and the two-argument pass-throughs are for code.
WL_REGISTER(DatabaseManager) {
  WL_RUNTIME(coins);
  WL_FIELD(moreGamesURL);
  WL_FIELD(privacyPolicyURL);
  WL_FIELD(PlayerString);
  WL_METHOD(AddCoins);
  WL_METHOD(SubtractCoins);
  WL_METHOD(SetVehicleUnlock);
  WL_METHOD(SetCurrentVehicle);
  WL_METHOD(SetRacingLevelsUnlocked);
  WL_METHOD(SetWaypointsLevelsUnlocked);
  WL_METHOD(SetCurrentLevel);
  WL_METHOD(SetCurrentMode);
}

}  // namespace wl
