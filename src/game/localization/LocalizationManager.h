// The translation table and the language of the scene's labels. The manager loads the table
// "LocalizationData" when it is made, starts in English and tells every enabled label when the
// language drop-down changes. The choice lives only in the manager: a scene loaded again, and
// with it a new manager, is back in English.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Dropdown.h"

namespace wl {

// Also the positions in each row's translations and in the language drop-down.
enum class Languages { English = 0, French = 1, Spanish = 2, Italian = 3, German = 4 };
inline constexpr int kLanguageCount = 5;

struct LocalizationItem {
  std::string key;
  std::vector<std::string> values;  // in the order of Languages
};

struct LocalizationData {
  std::vector<LocalizationItem> localizationItems;
  // Reads the data asset of that name (data/<name>.json under the assets folder): {"localizationItems":
  // [{"key", "values"}]}. False with the reason when the file is missing or malformed; a row with a
  // key seen before is left out (all such rows told in one log line), so the first row of a key stands.
  static bool Load(const std::string& name, LocalizationData& out, std::string& error);
  // The shipped table is about 30 KB; parsed, a table costs some ten times its size in memory.
  static constexpr size_t kMaxTableBytes = size_t{4} << 20;
};

class LocalizationManager : public Behaviour {
 public:
  WL_COMPONENT(LocalizationManager, Behaviour)
  Languages language = Languages::English;
  Ref<Dropdown> dropdown;  // the language chooser
  std::unordered_map<std::string, std::vector<std::string>> localData;
  static Ref<LocalizationManager> instance;  // the manager made last
  LocalizationData localizationData;
  int currentLanguage = 0;

  // Raised after every language change; labels subscribe while enabled (see LocalizedText).
  static int AddLanguageChangeListener(std::function<void()> f);
  static void RemoveLanguageChangeListener(int handle);
  static size_t languageChangeListeners();

  void Awake() override;
  void OnDestroy() override;
  // The translation of key in the current language; empty for a key the table lacks or a row
  // shorter than the language's position (labels then keep their text).
  const std::string& GetLocalizedData(const std::string& key) const;
  // Takes the position from the drop-down: 0…4 picks that language, anything else sets
  // `language` to English and keeps the displayed language.
  void ChangeLanguage();
  // For scenes without a drop-down and for scripts: moves the drop-down to the position (which
  // then calls ChangeLanguage), or without one applies the position as ChangeLanguage would.
  void SelectLanguage(int position);

 private:
  void Apply(int position);
};

// The text of a key in the scene's language, or `english` when there is no manager or no
// translation: for texts the game composes at run time ("Buy: " and a price).
const std::string& Localized(const std::string& key, const std::string& english);

// Tenths with the language's decimal sign: "12.3" in English, "12,3" in French (no allocation).
void FormatTenths(char* out, size_t size, float value);

}  // namespace wl
