// The saved progress store: the front door for the coin balance, the current selections, the
// unlocked levels and the owned vehicles. The balance is cached and written through at once; every
// other getter reads the preference store on each call.
#pragma once

#include <string>

#include "platform/core/GameObject.h"

namespace wl {

class DatabaseManager : public Behaviour {
 public:
  WL_COMPONENT(DatabaseManager, Behaviour)
  // The live store; the first one created in a run, kept across scene loads.
  static Ref<DatabaseManager> instance;

  int coins = 0;
  std::string moreGamesURL;
  std::string privacyPolicyURL;
  std::string PlayerString = "Player";

  void Awake() override;

  int GetCoins() const;
  void AddCoins(int i);
  void SubtractCoins(int i);

  int GetVehicleUnlock(int i) const;
  void SetVehicleUnlock(int i);
  int GetCurrentVehicle() const;
  void SetCurrentVehicle(int i);
  int GetRacingLevelsUnlocked() const;
  void SetRacingLevelsUnlocked(int i);
  int GetWaypointsLevelsUnlocked() const;
  void SetWaypointsLevelsUnlocked(int i);
  int GetCurrentLevel() const;
  void SetCurrentLevel(int i);
  int GetCurrentMode() const;
  void SetCurrentMode(int i);

  // Plain pass-throughs to the preference store.
  int GetGenericInt(const std::string& key) const;
  void SetGenericInt(const std::string& key, int value);
  float GetGenericFloat(const std::string& key) const;
  void SetGenericFloat(const std::string& key, float value);
  std::string GetGenericString(const std::string& key) const;
  void SetGenericString(const std::string& key, const std::string& value);
};

}  // namespace wl
