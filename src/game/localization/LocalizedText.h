// A label that shows its key's translation: when it is made, when it is enabled after a change
// it missed, and on every change while enabled. An empty translation keeps the current text.
#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace wl {

class LocalizedText : public Behaviour {
 public:
  WL_COMPONENT(LocalizedText, Behaviour)
  std::string key;
  Ref<Text> m_text;
  int lastSavedLanguage = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLanguageChange();

 private:
  int listener_ = 0;
};

}  // namespace wl
