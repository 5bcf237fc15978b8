// The settings screen's text size and palette: stored, shown on their buttons, and the text size
// applied to every label at once.
#include <array>
#include <cstdio>

#include "game/localization/LocalizationManager.h"
#include "game/progress/PrefKeys.h"
#include "game/ui/MainMenu.h"
#include "game/ui/Settings.h"
#include "platform/core/Application.h"
#include "platform/core/TextCatalog.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Graphic.h"

namespace wl {

namespace {

constexpr std::array<int, 4> kTextSizes = {80, 100, 125, 150};
const std::string kTextSizeKey = "settings.text_size", kTextSizeText = "Text {n} %";
const std::array<std::string, 2> kPaletteKeys = {"settings.palette.0", "settings.palette.1"};
const std::array<std::string, 2> kPaletteTexts = {"Usual colours", "Colour-blind safe"};

// A stored size that is not in kTextSizes, such as 110, reads as the default, so an odd preference
// does not reach the label scale.
int StoredTextSize() {
  const int p = Prefs::GetInt(PrefKeys::TextSize, PrefKeys::TextSizeDefault);
  for (int s : kTextSizes)
    if (s == p) return p;
  return PrefKeys::TextSizeDefault;
}

// Any stored number other than 1 reads as 0, so the result can index the two-element palette
// arrays without a range check.
int StoredPalette() { return Prefs::GetInt(PrefKeys::Palette, PrefKeys::PaletteDefault) == 1 ? 1 : 0; }

}  // namespace

// Reads both choices back from the preferences rather than taking them as arguments, so a setter
// must store its value before calling this.
void Settings::ShowSeeing() {
  const int size = StoredTextSize();
  // The stored per cent becomes a factor, 125 giving 1.25. It is set ahead of the label check, so
  // the scale applies even when the button has no label.
  Text::SetTextScale(static_cast<float>(size) / 100.0f);
  if (Text* t = textSizeLabel.get()) {
    char number[8], text[64];
    std::snprintf(number, sizeof number, "%d", size);
    TextCatalog::Compose(text, sizeof text, Localized(kTextSizeKey, kTextSizeText), {{"{n}", number}});
    t->SetText(text);
  }
  const int palette = StoredPalette();
  if (Text* t = paletteLabel.get()) t->SetText(Localized(kPaletteKeys[palette], kPaletteTexts[palette]));
}

// An unlisted size is refused before anything is stored or shown, which leaves the current choice
// as it was.
void Settings::SetTextSize(int percent) {
  bool known = false;
  for (int s : kTextSizes) known = known || s == percent;
  if (!known) return Debug::LogWarning("Settings: no text size of " + std::to_string(percent) + " %");
  Prefs::SetInt(PrefKeys::TextSize, percent);
  ShowSeeing();
  PlayClick();
}

void Settings::CycleTextSize() {
  const int now = StoredTextSize();
  // From 150 at index 3, (3 + 1) % 4 wraps to index 0, which is 80.
  size_t at = 0;
  while (at < kTextSizes.size() && kTextSizes[at] != now) ++at;
  SetTextSize(kTextSizes[(at + 1) % kTextSizes.size()]);
}

void Settings::SetPalette(int palette) {
  if (palette != 0 && palette != 1) return Debug::LogWarning("Settings: no palette " + std::to_string(palette));
  Prefs::SetInt(PrefKeys::Palette, palette);
  ShowSeeing();
  PlayClick();
}

// StoredPalette gives only 0 or 1, so the subtraction swaps the two and SetPalette accepts the
// result.
void Settings::CyclePalette() { SetPalette(1 - StoredPalette()); }

}  // namespace wl
