/*
 * Asks AdMob for a native ad when the panel is enabled and keeps the panel hidden until one
 * arrives. The loaded handler hands the ad over through nativeAd and unifiedNativeAdLoaded; Update
 * takes it from there into newNativeAd, the ad on show, and fills the widgets. adStatus tells
 * OnEnable whether a request is still under way.
 */
#include "game/ads/Native_AdsController.h"

#include "game/Activation.h"
#include "platform/core/TextCatalog.h"

namespace wl {

std::string Native_AdsController::nativeAdsID = "native-house-ads";

WL_REGISTER(Native_AdsController) {
  WL_RUNTIME(unifiedNativeAdLoaded);
  WL_FIELD(iconTexture);
  WL_FIELD(mainImage);
  WL_FIELD(headline);
  WL_FIELD(installButton);
  WL_FIELD(text_btn);
  WL_FIELD(adChoice);
  WL_FIELD(mainBodyText);
  WL_RUNTIME(adStatus);
  WL_FIELD(nativePanel);
  WL_METHOD(RequestNativeAd);
}

void Native_AdsController::Awake() { adStatus = AdStatus::FirstCall; }

void Native_AdsController::OnEnable() {
  SetActiveIfPresent(nativePanel, false);
  // A panel switched off and on during a load keeps waiting for that load; after Loaded or Failed,
  // showing it again asks for a fresh ad.
  if (adStatus != AdStatus::Progress) RequestNativeAd();
}

void Native_AdsController::RequestNativeAd() {
  if (nativeAd) nativeAd->Destroy();
  adStatus = AdStatus::Progress;
  ++requests_;
  loader_ = AdPlatform::AdMob().CreateNativeLoader(nativeAdsID);
  Ref<Native_AdsController> self(this);
  // Only stores: this may run on the network's thread.
  loader_->OnUnifiedNativeAdLoaded = [this](std::shared_ptr<admob::NativeAd> ad) {
    adStatus = AdStatus::Loaded;
    nativeAd = std::move(ad);
    unifiedNativeAdLoaded = true;
  };
  loader_->OnAdFailedToLoad = [self](const std::string&) {
    if (Native_AdsController* c = self.get()) c->adStatus = AdStatus::Failed;
  };
  // Comes last, so both handlers are in place before an answer can arrive.
  loader_->LoadAd(admob::AdRequest{});
}

void Native_AdsController::Update() {
  // The shown ad follows a language change (its texts come in the game's language).
  if (newNativeAd && shownTexts_ != TextCatalog::generation()) ShowTexts();
  if (!unifiedNativeAdLoaded) return;
  // Lowered before the null check, so an empty ad is dropped once rather than retried every frame.
  unifiedNativeAdLoaded = false;
  if (newNativeAd) newNativeAd->Destroy();
  newNativeAd = nativeAd;
  if (!newNativeAd) return;
  const auto images = newNativeAd->GetImageTextures();
  if (!images.empty())
    if (RawImage* m = mainImage.get()) m->texture = images[0];
  ShowTexts();
  // The click target is the parent of the label, not the label itself.
  if (Text* t = text_btn.get())
    if (Transform* p = t->transform()->parent()) newNativeAd->RegisterCallToActionGameObject(p->gameObject());
  if (RawImage* a = adChoice.get()) a->texture = newNativeAd->GetAdChoicesLogoTexture();
  SetActiveIfPresent(nativePanel, true);
}

void Native_AdsController::ShowTexts() {
  // Noting the generation here stops Update from rewriting the texts every frame.
  shownTexts_ = TextCatalog::generation();
  if (Text* h = headline.get()) h->SetText(newNativeAd->GetHeadlineText());
  if (Text* t = text_btn.get()) t->SetText(newNativeAd->GetCallToActionText());
  if (Text* b = mainBodyText.get()) b->SetText(newNativeAd->GetBodyText());
}

}  // namespace wl
