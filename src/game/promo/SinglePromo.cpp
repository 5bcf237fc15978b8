#include "game/promo/SinglePromo.h"

#include "game/Activation.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"

namespace wl {

WL_REGISTER(SinglePromoHandler) {
  WL_FIELD(PromoImage);
  WL_FIELD(PlayBtn);
  WL_FIELD(promoCard);
  WL_FIELD(titleText);
  WL_RUNTIME(randomNumberofApps);
  WL_RUNTIME(id);
}

WL_REGISTER(NativeAdsHandler) { WL_FIELD(closeButton); }

WL_REGISTER(SelfCrossPromotionHandler) {
  WL_FIELD(closeBtn);
  WL_FIELD(OkBtn);
}

bool NativeAdsHandler::_updatesChecked = false;
bool SelfCrossPromotionHandler::_updatesChecked = false;

void SinglePromoHandler::setAction(const Ref<Button>& button, int& handle, const std::function<void()>& action) {
  Button* b = button.get();
  if (!b) return;
  // One press opens one page: a newer catalogue's choice replaces the earlier one.
  if (handle != 0) b->RemoveListener(handle);
  handle = b->AddListener(action);
}

Routine SinglePromoHandler::updateUI(bool forceReplace) {
  if (!_currentDesc) {
    error("desciptor is NULL");
    co_return;
  }
  for (int i = 0; i < _currentDesc->AppsCount; ++i) {
    bool ready = false;
    co_await ensureIcon(i, forceReplace, false, &ready);
  }
  const int count = static_cast<int>(_currentDesc->Items.size());
  Texture* picture = nullptr;
  std::string title;
  if (count > 0) {
    randomNumberofApps = Random::Range(0, count);
    const AppItem& item = _currentDesc->Items[static_cast<size_t>(randomNumberofApps)];
    id = item.Id;
    title = promo::ShownTitle(item.AppTitle, 18);
    // The game itself is never promoted; an app whose icon could not be had is not shown either.
    if (id != Application::identifier()) picture = iconTexture(randomNumberofApps);
  }
  // A card the player closed stays closed when a newer catalogue arrives in the same visit.
  GameObject* card = promoCard.get();
  const bool closedByPlayer = cardShown_ && card && !card->activeSelf();
  const bool show = picture != nullptr && !closedByPlayer;
  cardShown_ = cardShown_ || show;
  SetActiveIfPresent(closeObject(), show);
  if (Image* img = PromoImage.get()) {
    img->SetEnabled(show);
    if (picture) img->sprite = picture;
  }
  SetActiveIfPresent(promoCard, show);
  if (Text* t = titleText.get()) t->SetText(show ? title : std::string());
  if (count > 0) {
    const auto action = getBtnAction(id);
    setAction(PlayBtn, playHandle_, action);
    setAction(okButton(), okHandle_, action);
  }
  if (!forceReplace && !updatesChecked()) checkForUpdates();
}

}  // namespace wl
