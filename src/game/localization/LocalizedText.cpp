/*
 * Writes a key's translation into the Text beside it. OnEnable and OnDisable join and leave the
 * manager's listener list, and Awake and the listener share OnLanguageChange for the lookup.
 */
#include "game/localization/LocalizedText.h"

#include "game/localization/LocalizationManager.h"

namespace wl {

WL_REGISTER(LocalizedText) {
  WL_FIELD(key);
  WL_RUNTIME(m_text);
  WL_RUNTIME(lastSavedLanguage);
  WL_METHOD(OnLanguageChange);
}

void LocalizedText::Awake() {
  m_text = GetComponent<Text>();
  OnLanguageChange();
  if (const LocalizationManager* m = LocalizationManager::instance.get()) lastSavedLanguage = m->currentLanguage;
}

void LocalizedText::OnEnable() {
  // The lambda captures this, so it must be removed before the label goes. A non-zero listener_
  // prevents a second subscription.
  if (!listener_) listener_ = LocalizationManager::AddLanguageChangeListener([this] { OnLanguageChange(); });
  const LocalizationManager* m = LocalizationManager::instance.get();
  if (m && lastSavedLanguage != m->currentLanguage) OnLanguageChange();
}

void LocalizedText::OnDisable() {
  if (listener_) LocalizationManager::RemoveLanguageChangeListener(listener_);
  listener_ = 0;
}

void LocalizedText::OnLanguageChange() {
  const LocalizationManager* m = LocalizationManager::instance.get();
  if (!m) return;
  const std::string& t = m->GetLocalizedData(key);
  // Comparing first spares a SetText when the label already shows the translation.
  if (Text* w = m_text.get(); w && !t.empty() && t != w->text) w->SetText(t);
}

}  // namespace wl
