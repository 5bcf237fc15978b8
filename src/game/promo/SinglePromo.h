// The single-promotion handlers: one app of the catalogue, picked at random, on a promo picture
// with a button that opens its store page. `NativeAdsHandler` and `SelfCrossPromotionHandler`
// differ in their names, their close object's field and the second button of the latter.
#pragma once

#include <string>

#include "game/promo/PromoHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace wl {

class SinglePromoHandler : public PromoHandler {
 public:
  WL_COMPONENT(SinglePromoHandler, PromoHandler)
  Ref<Image> PromoImage;
  Ref<Button> PlayBtn;
  // The card around the picture, shown only while an app other than the game is on it.
  Ref<GameObject> promoCard;
  Ref<Text> titleText;  // the chosen app's name (optional)
  int randomNumberofApps = 0;
  std::string id;

  Routine updateUI(bool forceReplace) override;

 protected:
  virtual Ref<GameObject> closeObject() const = 0;
  virtual Ref<Button> okButton() const { return {}; }
  // Puts `action` on the button in place of the one this handler put there before.
  void setAction(const Ref<Button>& button, int& handle, const std::function<void()>& action);

 private:
  bool cardShown_ = false;
  int playHandle_ = 0;
  int okHandle_ = 0;
};

class NativeAdsHandler : public SinglePromoHandler {
 public:
  WL_COMPONENT(NativeAdsHandler, SinglePromoHandler)
  Ref<GameObject> closeButton;
  static bool _updatesChecked;

  Routine updateNativeAds(std::string responseJson) { return applyDownloaded(std::move(responseJson)); }

  bool& updatesChecked() const override { return _updatesChecked; }
  const char* logPrefix() const override { return "NativeAds: "; }
  const char* iconPrefix() const override { return "NativeAds_"; }
  const char* descriptorFile() const override { return "NativeAdsDescriptor.json"; }

 protected:
  std::unique_ptr<CrossPromoDescriptor> newDescriptor() const override {
    return std::make_unique<CrossPromoDescriptor>();
  }
  Ref<GameObject> closeObject() const override { return closeButton; }
};

class SelfCrossPromotionHandler : public SinglePromoHandler {
 public:
  WL_COMPONENT(SelfCrossPromotionHandler, SinglePromoHandler)
  Ref<GameObject> closeBtn;
  Ref<Button> OkBtn;
  static bool _updatesChecked;

  Routine updateMoreAppsPage(std::string responseJson) { return applyDownloaded(std::move(responseJson)); }

  bool& updatesChecked() const override { return _updatesChecked; }
  const char* logPrefix() const override { return "SelfCrossPromo: "; }
  const char* iconPrefix() const override { return "SelfCrossPromo_"; }
  const char* descriptorFile() const override { return "SelfCrossPromoDescriptor.json"; }

 protected:
  std::unique_ptr<CrossPromoDescriptor> newDescriptor() const override {
    return std::make_unique<CrossPromoDescriptor>();
  }
  Ref<GameObject> closeObject() const override { return closeBtn; }
  Ref<Button> okButton() const override { return OkBtn; }
};

}  // namespace wl
