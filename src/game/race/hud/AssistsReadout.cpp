#include "game/race/hud/AssistsReadout.h"

#include "game/localization/LocalizationManager.h"
#include "game/localization/LocalizedText.h"
#include "game/race/Assists.h"
#include "game/race/GameManager.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Scene.h"
#include "platform/core/TextCatalog.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(AssistsReadout) {
  WL_FIELD(raceDifficultyText);
  WL_FIELD(completeDifficultyText);
  WL_FIELD(completeAssistsText);
  WL_FIELD(failDifficultyText);
  WL_FIELD(failAssistsText);
}

void AssistsReadout::Start() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const RaceAssists& race = ThisRace();
  // Only a race with rivals has a difficulty. The labels say Normal as authored (and translated);
  // another difficulty is written here, and the label's own translation goes before it can undo it
  // (it translates again when its panel first shows).
  if (gm->Rules().HasStandings() && race.difficulty != Difficulty::Normal) {
    const std::string text = DifficultyText(race.difficulty);
    for (Text* label : {raceDifficultyText.get(), completeDifficultyText.get(), failDifficultyText.get()}) {
      if (!label) continue;
      if (auto* own = label->GetComponent<LocalizedText>()) Destroy(own);
      label->SetText(text);
    }
  }
  if (!race.Any()) return;
  static const std::string kAssistsOn = "Assists: {n}";
  char line[192];
  TextCatalog::Compose(line, sizeof line, Localized("assists.on_n", kAssistsOn), {{"{n}", AssistNames(race).c_str()}});
  for (Text* label : {completeAssistsText.get(), failAssistsText.get()})
    if (label) label->SetText(line);
}

}  // namespace wl
