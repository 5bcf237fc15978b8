/*
 * Fills in the medal and rival details on menu tiles and mode cards. A tile's index in the list is
 * its level number, used to look the level up in the stored medals or in the medal table. Tiles
 * without a button or without the named child are passed over, so a screen may leave either out.
 * MedalCount writes its total again each time it is enabled.
 */
#include "game/race/coach/MedalMarks.h"

#include <cstdio>

#include "game/localization/LocalizationManager.h"
#include "game/race/coach/Medals.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/TextCatalog.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(MedalCount) { WL_FIELD(mode); }

namespace {
const Color kMarkColours[] = {{0.80f, 0.50f, 0.25f, 1.0f}, {0.78f, 0.80f, 0.85f, 1.0f}, {1.0f, 0.80f, 0.15f, 1.0f}};
}  // namespace

void ShowMedalMarks(const std::vector<Ref<Button>>& tiles, const RaceModeRules& rules) {
  for (size_t i = 0; i < tiles.size(); ++i) {
    Button* b = tiles[i].get();
    Transform* mark = b ? b->transform()->Find("Medal") : nullptr;
    if (!mark) continue;
    const StoredMedal m = StoredMedalOf(rules, static_cast<int>(i));
    mark->gameObject()->SetActive(m.medal != Medal::None);
    if (m.medal == Medal::None) continue;
    if (auto* image = mark->gameObject()->GetComponent<Image>()) {
      // The colours start at bronze, with no entry for Medal::None, hence the minus one: gold is 3
      // and takes index 2.
      image->color = kMarkColours[static_cast<int>(m.medal) - 1];
      image->SetVerticesDirty();
    }
    // The letter is cleared as well as set, so a tile drops its "A" once the same medal is won
    // without assists.
    if (Transform* a = mark->Find("Assist"))
      if (auto* text = a->gameObject()->GetComponent<Text>()) text->SetText(m.assisted ? "A" : "");
  }
}

void ShowRivals(Transform* screen, const std::vector<Ref<Button>>& tiles, const RaceModeRules& rules, int open) {
  const bool racing = rules.HasStandings();
  // The level screen's rivals row says the rivals keep a fixed pace; a note of its own, if the
  // screen has one, shows with the racing levels.
  if (Transform* note = screen ? screen->Find("RivalsPace") : nullptr) note->gameObject()->SetActive(racing);
  static const std::string kRivalTime = "{r}: {t} s";
  for (size_t i = 0; i < tiles.size(); ++i) {
    Button* b = tiles[i].get();
    Transform* line = b ? b->transform()->Find("Rivals") : nullptr;
    if (!line) continue;
    const LevelMedals* level = MedalTable::Game().For(rules, static_cast<int>(i));
    // The open index is itself included: with open at 4, tiles 0 to 4 can show their rivals.
    const bool show = racing && static_cast<int>(i) <= open && level && level->known && !level->rivals.empty();
    line->gameObject()->SetActive(show);
    auto* text = show ? line->gameObject()->GetComponent<Text>() : nullptr;
    if (!text) continue;
    char all[160] = "";
    size_t used = 0;
    for (const LevelMedals::Rival& r : level->rivals) {
      char t[24], one[80];
      FormatTenths(t, sizeof t, r.time);
      TextCatalog::Compose(one, sizeof one, Localized("rivals.time", kRivalTime),
                           {{"{r}", r.name.c_str()}, {"{t}", t}});
      const int n = std::snprintf(all + used, sizeof all - used, "%s%s", used ? "\n" : "", one);
      // snprintf returns the length it wanted, not what it wrote. Stopping here keeps used below
      // the buffer's size, so the unsigned size left for the next line cannot wrap round.
      if (n < 0 || used + static_cast<size_t>(n) >= sizeof all) break;
      used += static_cast<size_t>(n);
    }
    text->SetText(all);
  }
}

void MedalCount::OnEnable() {
  auto* text = gameObject()->GetComponent<Text>();
  const RaceModeRules* rules = RaceModeRules::Find(mode);
  // In a mode that keeps no best run the label's text is left as it stands.
  if (!text || !rules || !rules->KeepsBestRun()) return;
  char won[16], most[16], line[64];
  std::snprintf(won, sizeof won, "%d", MedalsWon(*rules));
  std::snprintf(most, sizeof most, "%d", kMedalsPerMode);
  static const std::string kCount = "{n} / {k} medals";
  TextCatalog::Compose(line, sizeof line, Localized("medal.count", kCount), {{"{n}", won}, {"{k}", most}});
  text->SetText(line);
}

}  // namespace wl
