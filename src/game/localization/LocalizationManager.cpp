/*
 * Loads the translation table, answers lookups by key and current language, and tells listeners
 * when the language changes. Awake publishes the manager as instance, which Localized reads, and
 * fills localData from the parsed rows. ChangeLanguage and SelectLanguage both lead to Apply,
 * which stores the language before it calls the listeners, so their lookups already give the new
 * texts. The listener list is static and belongs to no single manager.
 */
#include "game/localization/LocalizationManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "game/localization/LocalizationKeys.h"
#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"
#include "platform/core/TextCatalog.h"

namespace wl {

WL_REGISTER(LocalizationManager) {
  WL_RUNTIME(language);
  WL_FIELD(dropdown);
  WL_RUNTIME(currentLanguage);
  WL_METHOD(ChangeLanguage);
  WL_METHOD(SelectLanguage);
}

Ref<LocalizationManager> LocalizationManager::instance;

namespace {
struct Listener {
  int handle;
  std::function<void()> call;
};
// Room for every label of a scene, so a panel first shown mid-race subscribes without allocating.
std::vector<Listener>& Listeners() {
  static std::vector<Listener> l = [] {
    std::vector<Listener> v;
    v.reserve(1024);
    return v;
  }();
  return l;
}
// Handles start at 1, which leaves 0 free to mean "not subscribed", as LocalizedText uses it.
int nextHandle = 1;
// GetLocalizedData returns a reference, so a miss needs a string that outlives the call.
const std::string kEmpty;
}  // namespace

bool LocalizationData::Load(const std::string& name, LocalizationData& out, std::string& error) {
  // Cleared before reading, so a file that cannot be read leaves no rows of an earlier load
  // behind.
  out.localizationItems.clear();
  const std::string rel = "data/" + name + ".json";
  std::string text;
  if (!ReadInputFile(Application::assetsPath() + "/" + rel, text, error, kMaxTableBytes)) return false;
  nlohmann::json doc;
  if (!ParseJson(text, doc, error)) {
    error = rel + ": " + error;
    return false;
  }
  // find gives end() for a document that is not an object, so the lookup can come before the
  // is_object test.
  const auto items = doc.find("localizationItems");
  if (!doc.is_object() || items == doc.end() || !items->is_array()) {
    error = rel + ": expected an object with the array \"localizationItems\"";
    return false;
  }
  std::unordered_set<std::string> seen;
  size_t duplicates = 0;
  std::string firstDuplicate;
  for (size_t i = 0; i < items->size(); ++i) {
    const nlohmann::json& row = (*items)[i];
    const std::string where = rel + ": row " + std::to_string(i);
    if (!row.is_object() || !row.contains("key") || !row["key"].is_string() || !row.contains("values") ||
        !row["values"].is_array()) {
      error = where + ": expected {\"key\": text, \"values\": [texts]}";
      return false;
    }
    LocalizationItem item;
    item.key = row["key"].get<std::string>();
    for (const auto& v : row["values"]) {
      if (!v.is_string()) {
        error = where + " (" + item.key + "): every translation must be a text";
        return false;
      }
      item.values.push_back(v.get<std::string>());
    }
    // The set takes its own copy of the key, which lets item be moved into the list below.
    if (!seen.insert(item.key).second) {
      // One line for them all: a table of repeated rows must not flood the log.
      if (duplicates++ == 0) firstDuplicate = "\"" + ShownValue(item.key) + "\" in row " + std::to_string(i);
      continue;
    }
    out.localizationItems.push_back(std::move(item));
  }
  if (duplicates > 0)
    Debug::LogWarning("LocalizationData: " + rel + ": " + std::to_string(duplicates) +
                      (duplicates == 1 ? " row repeats a key" : " rows repeat a key") + " (the first: duplicate key " +
                      firstDuplicate + ") and " + (duplicates == 1 ? "is" : "are") +
                      " left out; the first row of each key stands");
  return true;
}

int LocalizationManager::AddLanguageChangeListener(std::function<void()> f) {
  const int h = nextHandle++;
  Listeners().push_back({h, std::move(f)});
  return h;
}

void LocalizationManager::RemoveLanguageChangeListener(int handle) {
  std::erase_if(Listeners(), [handle](const Listener& l) { return l.handle == handle; });
}

size_t LocalizationManager::languageChangeListeners() { return Listeners().size(); }

void LocalizationManager::Awake() {
  instance = this;
  std::string error;
  if (!LocalizationData::Load("LocalizationData", localizationData, error))
    Debug::LogError("LocalizationManager: " + error + "; every label keeps its authored text");
  for (const LocalizationItem& item : localizationData.localizationItems) localData.emplace(item.key, item.values);
  currentLanguage = 0;
  TextCatalog::SetLookup(&Localized);  // the packages' texts follow the scene's language too
  TextCatalog::Changed();
}

void LocalizationManager::OnDestroy() {
  // A newer manager may already have taken over instance, so only the one still named there clears
  // it.
  if (instance.raw() == this) instance.reset();
}

const std::string& LocalizationManager::GetLocalizedData(const std::string& key) const {
  const auto it = localData.find(key);
  // The bound is the row's own length: a row with three texts answers positions 0 to 2 and gives
  // the empty text for 3 and 4.
  if (it == localData.end() || currentLanguage < 0 || currentLanguage >= static_cast<int>(it->second.size()))
    return kEmpty;
  return it->second[currentLanguage];
}

// Without a drop-down this applies position 0, English.
void LocalizationManager::ChangeLanguage() { Apply(dropdown ? dropdown->value : 0); }

void LocalizationManager::SelectLanguage(int position) {
  Dropdown* d = dropdown.get();
  // Only a different position within the options moves the drop-down. The position it already
  // shows, or one outside its options, goes straight to Apply and leaves the drop-down as it is.
  if (d && position != d->value && position >= 0 && position < static_cast<int>(d->options.size())) {
    d->SetValue(position);  // its binding calls ChangeLanguage
    return;
  }
  Apply(position);
}

void LocalizationManager::Apply(int position) {
  if (position >= 0 && position < kLanguageCount) {
    language = static_cast<Languages>(position);
    currentLanguage = position;
  } else {
    // The two fields part here: position 9 while German shows leaves currentLanguage at 4, and
    // lookups go by currentLanguage.
    language = Languages::English;
  }
  TextCatalog::Changed();
  if (Listeners().empty()) return;
  // A label may switch itself or others off while it is told; the copy keeps the walk sound.
  const std::vector<Listener> listeners = Listeners();
  for (const Listener& l : listeners) {
    // An earlier call in this walk may have removed a listener that the copy still holds, and the
    // object it captured may be gone, so the live list is searched by handle before each call. A
    // listener added during the walk is not in the copy and first hears of the next change.
    const bool stillListening = std::any_of(Listeners().begin(), Listeners().end(),
                                            [&](const Listener& now) { return now.handle == l.handle; });
    if (stillListening) l.call();
  }
}

const std::string& Localized(const std::string& key, const std::string& english) {
  const LocalizationManager* m = LocalizationManager::instance.get();
  if (!m) return english;
  const std::string& t = m->GetLocalizedData(key);
  // The result can be a reference to english itself, so a caller that keeps it must keep that
  // string alive too.
  return t.empty() ? english : t;
}

void FormatTenths(char* out, size_t size, float value) {
  static const std::string kPoint = ".";
  char number[32];
  std::snprintf(number, sizeof number, "%.1f", static_cast<double>(value));
  const std::string& sign = Localized(loc::kDecimal, kPoint);
  char* dot = std::strchr(number, '.');
  // Infinity and NaN print without a dot and go out as they are.
  if (!dot) {
    std::snprintf(out, size, "%s", number);
    return;
  }
  *dot = 0;
  // For 12.34 number holds "12.3"; ending it at the dot leaves "12", and dot + 1 still points at
  // "3", so a comma as the sign gives "12,3".
  std::snprintf(out, size, "%s%s%s", number, sign.c_str(), dot + 1);
}

}  // namespace wl
