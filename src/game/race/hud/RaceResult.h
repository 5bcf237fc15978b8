// What the result panels say besides the coins: the place in racing levels ("1st of 3"), and on the
// failure panel the time taken and the level's best time. (The complete panel's time, best time and
// "New best" belong to GhostRace.) Listens to its race controller's events.
#pragma once

#include <cstdint>
#include <string>

#include "game/race/RaceEvents.h"
#include "game/race/SinceGo.h"
#include "platform/core/GameObject.h"

namespace wl {

class GameManager;

class Text;

class RaceResult : public Behaviour {
 public:
  WL_COMPONENT(RaceResult, Behaviour)
  Ref<Text> placeText;      // complete panel
  Ref<Text> failPlaceText;  // failure panel
  Ref<Text> failTimeText;
  Ref<Text> failBestText;

  void Start() override;
  void OnDestroy() override;

  void OnStarted(const race::Started&);
  void OnFinished(const race::Finished&);
  void OnFailed(const race::Failed&);

  // "1st", "2nd", "3rd", "4th" ... "11th", "12th", "13th", "21st".
  static void Ordinal(int n, char* out, int size);
  // "1st of 3" in the scene's language.
  static void PlaceText(int place, int racers, char* out, int size);
  // A time in the language's pattern of key: "Time 12.3 s" (kTimeText), "Best 41.5 s" (kBestText).
  static void SecondsText(const std::string& key, const std::string& english, float seconds, char* out, int size);
  static inline const std::string kTimeText = "Time {t} s", kBestText = "Best {t} s";

 private:
  void ShowPlace(Text* label, int place) const;

  // The controller whose events it hears, from Start on.
  Ref<GameManager> race_;
  SinceGo sinceGo_;
};

}  // namespace wl
