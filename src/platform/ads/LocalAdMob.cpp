// The stand-in for AdMob: banners, interstitials, rewarded videos and native ads, all showing the
// game's house ads. Loads finish after the latency setting; a missing unit id, no internet or the
// fill setting fail them with the network's reason.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ads/internal/LocalAds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace wl::local_ads {

namespace {

class LocalBanner;

// Makes the ads and lists the live banners. The ads share one pattern: LoadAd goes through
// LoadLater, which holds the ad weakly, and a finished load sets the ad's state before its
// callback runs.
class LocalAdMob final : public admob::Network {
 public:
  void Initialize(const std::string&) override {}
  void SetPauseDuringFullScreenAds(bool) override {}
  float DeviceScale() const override {
    // One density-independent pixel is one pixel of the 1280x720 layout the game's screens use.
    const float w = Screen::width > 0 ? static_cast<float>(Screen::width) : 1280.0f;
    const float h = Screen::height > 0 ? static_cast<float>(Screen::height) : 720.0f;
    // The geometric mean of both ratios: 1920x1080 gives 1.5, and 2560x720 gives the square root
    // of 2, about 1.41.
    return std::sqrt((w / 1280.0f) * (h / 720.0f));
  }
  admob::AdSize AnchoredAdaptiveBannerAdSizeWithWidth(int widthDp) const override {
    const int w = std::max(1, widthDp);
    // The height follows the width between two limits: 320 gives 50, 468 gives 73, and from 576 on
    // it stays at 90.
    return {w, std::clamp(static_cast<int>(std::lround(w * 0.15625)), 50, 90), false};
  }
  std::shared_ptr<admob::BannerView> CreateBanner(const std::string& unitId, admob::AdSize size,
                                                  admob::AdPosition position) override;
  std::shared_ptr<admob::InterstitialAd> CreateInterstitial(const std::string& unitId) override;
  std::shared_ptr<admob::RewardedAd> CreateRewarded(const std::string& unitId) override;
  std::shared_ptr<admob::AdLoader> CreateNativeLoader(const std::string& unitId) override;

  // Banners shown, for the inspection functions.
  std::vector<LocalBanner*> banners;
};

// Never destroyed, like the service: a banner the game keeps in a static field unlists itself here.
LocalAdMob& Net() {
  static LocalAdMob* n = new LocalAdMob;
  return *n;
}

// Null means the load succeeds. LoadLater asks when the latency is over, so the network state at
// completion decides, not the one at the request.
const char* LoadFailure(const std::string& unit) {
  if (unit.empty()) return "no ad unit id";
  if (S().Offline()) return "Network error";
  return S().settings.fillAdMob ? nullptr : "No fill";
}

// One AdMob load: counted now, finished after the latency unless the ad is gone, the engine
// restarted or `wanted` says a later load or a Destroy overtook it; then it fails with the
// network's reason or runs `loaded` (both written in the ad's members, so they reach its state).
template <class Ad, class Wanted, class Loaded>
void LoadLater(Ad& ad, const std::string& unit, Wanted wanted, Loaded loaded) {
  // Counted before anything can go wrong, so loads that fail or are overtaken count too.
  S().CountLoad("admob");
  const uint32_t gen = S().generation;
  // Weak, so that a pending load does not keep alive an ad the game has dropped.
  std::weak_ptr<Ad> weak = ad.shared_from_this();
  S().After(S().settings.latency, [weak, gen, unit, wanted, loaded] {
    auto self = weak.lock();
    if (!self || gen != S().generation || !wanted(*self)) return;
    if (const char* why = LoadFailure(unit)) {
      // A copy of the handler runs, so the handler may replace or clear the member it was called
      // from.
      if (auto f = self->OnAdFailedToLoad) f(why);
      return;
    }
    loaded(*self);
  });
}

// A banner whose strip is built by its first successful load and kept through later ones. Hide and
// Show may come before that load; Destroy is final, and a later LoadAd does nothing.
class LocalBanner final : public admob::BannerView, public std::enable_shared_from_this<LocalBanner> {
 public:
  LocalBanner(std::string unit, admob::AdSize size, admob::AdPosition pos)
      : unit_(std::move(unit)), size_(size), pos_(pos) {
    // The list holds plain pointers and owns nothing, so the destructor has to take this one out
    // again.
    Net().banners.push_back(this);
  }
  ~LocalBanner() override {
    std::erase(Net().banners, this);
    // EngineStopping clears `running`; a banner that outlives the engine then leaves the game
    // objects alone.
    if (S().running) RemoveStrip();
  }
  void LoadAd(const admob::AdRequest&) override {
    if (destroyed_) return;
    // Each load takes a new number. If a second LoadAd follows before the first is due, the first
    // finds 1 against 2 and is dropped without a callback.
    const uint32_t token = ++token_;
    LoadLater(
        *this, unit_, [token](LocalBanner& b) { return !b.destroyed_ && token == b.token_; },
        [](LocalBanner& b) {
          b.loaded_ = true;
          // Built before the callback, so a handler that calls Hide or asks for the rectangle
          // finds the strip in place.
          b.BuildStrip();
          if (auto f = b.OnAdLoaded) f();
        });
  }
  void Hide() override {
    // Kept in a flag as well, because there may be no strip yet; BuildStrip applies it.
    hidden_ = true;
    if (GameObject* g = strip_.get()) g->SetActive(false);
  }
  void Show() override {
    hidden_ = false;
    if (GameObject* g = strip_.get()) g->SetActive(true);
  }
  void Destroy() override {
    // The flag also stops a load still pending, which would otherwise build the strip again.
    destroyed_ = true;
    RemoveStrip();
  }
  bool visible() const {
    GameObject* g = strip_.get();
    return g && g->activeInHierarchy();
  }
  // The rectangle is in units of the 1280x720 layout, not screen pixels, and the outputs stay
  // untouched when the banner is not visible.
  bool Rect(float& x, float& y, float& w, float& h) const {
    if (!visible()) return false;
    Layout(x, y, w, h);
    return true;
  }
  // The strip's text in the language of the moment.
  void Relabel() {
    // Only the text is renewed; the picture and the place stay as built.
    if (GameObject* g = strip_.get())
      if (Transform* t = g->transform()->Find("Strip/Headline"))
        if (Text* label = t->gameObject()->GetComponent<Text>()) label->SetText(BannerText(BannerAd()));
  }

 private:
  // Where the strip sits in the 1280x720 layout (origin top-left) and its size.
  void Layout(float& x, float& y, float& w, float& h) const {
    Size(w, h);
    const bool left = pos_ == admob::AdPosition::TopLeft || pos_ == admob::AdPosition::BottomLeft;
    const bool right = pos_ == admob::AdPosition::TopRight || pos_ == admob::AdPosition::BottomRight;
    const bool top = pos_ == admob::AdPosition::Top || pos_ == admob::AdPosition::TopLeft ||
                     pos_ == admob::AdPosition::TopRight;
    const bool center = pos_ == admob::AdPosition::Center;
    // A 320x50 banner at BottomRight lands at x 960, y 670; at Top it lands at x 480, y 0.
    // Positions named in none of the tests above fall to the bottom edge, centred.
    x = left ? 0 : right ? 1280 - w : (1280 - w) / 2;
    y = top ? 0 : center ? (720 - h) / 2 : 720 - h;
  }
  void Size(float& w, float& h) const {
    // Held to the layout's size, so x and y cannot become negative.
    w = size_.fullWidth ? 1280.0f : static_cast<float>(std::min(size_.width, 1280));
    h = static_cast<float>(std::min(size_.height, 720));
  }
  void BuildStrip() {
    // A reload keeps the strip it finds, along with its hidden or shown state.
    if (strip_) return;
    GameObject* root = GameObject::Create("AdBanner");
    // The strip has to outlast scene changes, as the banner object does; RemoveStrip is what takes
    // it away.
    DontDestroyOnLoad(root);
    root->AddComponent<RectTransform>();
    auto* cv = root->AddComponent<Canvas>();
    cv->sortingOrder = kBannerOrder;
    cv->matchWidthOrHeight = 0.5f;
    float x = 0, y = 0, w = 0, h = 0;
    strip_ = root;
    // Layout counts y downward from the top, while the anchored position grows upward, hence the
    // -y passed below.
    Layout(x, y, w, h);
    GameObject* band = GameObject::Create("Strip", root->transform());
    // Reference pixels from the top-left corner of the 1280x720 layout.
    Place(band, {0, 1}, {0, 1}, {0, 1}, {x, -y}, {w, h});
    band->AddComponent<Image>()->color = Color(0.08f, 0.1f, 0.14f, 0.92f);
    GameObject* pic = GameObject::Create("Picture", band->transform());
    // A 16:9 box with a margin of 4 on each side: a strip 90 high gets a picture of 152 by 82.
    Place(pic, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {4, 0}, {h * 16 / 9 - 8, h - 8});
    auto* raw = pic->AddComponent<RawImage>();
    raw->texture = HousePicture(BannerAd());
    raw->raycastTarget = false;
    // The label stretches over the strip, less the picture's width, and moves right by half of
    // that: at height 90 it is 160 narrower and shifted by 80, so it fills just the space beside
    // the picture. The font shrinks only on strips lower than about 49.
    Text* t = Label(band, "Headline", BannerText(BannerAd()), static_cast<int>(std::min(22.0f, h * 0.45f)), {0, 0},
                    {1, 1}, {h * 16 / 18, 0}, {-h * 16 / 9, 0}, TextAnchor::MiddleCenter);
    t->color = Color(1, 1, 1, 1);
    if (hidden_) root->SetActive(false);
  }
  void RemoveStrip() {
    if (GameObject* g = strip_.get()) {
      // Switched off first, so the strip is out of sight at once, whenever the destruction takes
      // effect. The call needs its wl:: prefix because the member Destroy hides the free function.
      g->SetActive(false);
      wl::Destroy(g);
    }
    strip_.reset();
  }

  std::string unit_;
  admob::AdSize size_;
  admob::AdPosition pos_;
  Ref<GameObject> strip_;
  uint32_t token_ = 0;
  bool loaded_ = false, hidden_ = false, destroyed_ = false;
};

// One load is good for one show: Show spends it, and the game has to call LoadAd again for the
// next.
class LocalInterstitial final : public admob::InterstitialAd, public std::enable_shared_from_this<LocalInterstitial> {
 public:
  explicit LocalInterstitial(std::string unit) : unit_(std::move(unit)) {}
  void LoadAd(const admob::AdRequest&) override {
    if (destroyed_) return;
    // A reload gives up the ad already held, so IsLoaded is false until the new load completes.
    loaded_ = false;
    const uint32_t token = ++token_;
    LoadLater(
        *this, unit_, [token](LocalInterstitial& i) { return !i.destroyed_ && token == i.token_; },
        [](LocalInterstitial& i) {
          i.loaded_ = true;
          if (auto f = i.OnAdLoaded) f();
        });
  }
  // The pace only masks a loaded ad. While capped it reports false, and once the gap has passed
  // the same ad is available without another load.
  bool IsLoaded() const override { return loaded_ && !destroyed_ && !S().InterstitialCapped(); }
  void Show() override {
    if (!IsLoaded()) return;
    // Spent before the failure setting is looked at, so a failed show uses up the load too.
    loaded_ = false;
    if (S().settings.showFails) return;
    // The queued handlers hold the ad, so it lives until its card has closed even if the game lets
    // go of it.
    auto self = shared_from_this();
    // Queued ahead of the card, so opening reaches the game before this ad's closing.
    S().Post([self] {
      if (auto f = self->OnAdOpening) f();
    });
    S().ShowCard(CardKind::Interstitial, [self](bool) {
      if (auto f = self->OnAdClosed) f();
    });
  }
  void Destroy() override {
    // Only the flags change: a card already on screen stays, and closing it still calls
    // OnAdClosed.
    destroyed_ = true;
    loaded_ = false;
  }

 private:
  std::string unit_;
  uint32_t token_ = 0;
  bool loaded_ = false, destroyed_ = false;
};

// A rewarded video, also good for one show per load. It has no Destroy, so only a later LoadAd can
// overtake a pending one.
class LocalRewarded final : public admob::RewardedAd, public std::enable_shared_from_this<LocalRewarded> {
 public:
  explicit LocalRewarded(std::string unit) : unit_(std::move(unit)) {}
  void LoadAd(const admob::AdRequest&) override {
    loaded_ = false;
    const uint32_t token = ++token_;
    LoadLater(
        *this, unit_, [token](LocalRewarded& r) { return token == r.token_; },
        [](LocalRewarded& r) {
          r.loaded_ = true;
          if (auto f = r.OnAdLoaded) f();
        });
  }
  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    auto self = shared_from_this();
    if (!loaded_) return;
    loaded_ = false;
    if (S().settings.showFails) {
      // Goes through the queue, so the handler does not run inside the game's own call to Show.
      S().Post([self] {
        if (auto f = self->OnAdFailedToShow) f("The ad could not be shown");
      });
      return;
    }
    S().Post([self] {
      if (auto f = self->OnAdOpening) f();
    });
    S().ShowCard(CardKind::Video, [self](bool finished) {
      // The reward comes before the closing, so an OnAdClosed handler can already rely on it.
      // `finished` is true only when the video ran its full length and Close was pressed; Skip, or
      // another card taking its place, gives false.
      if (finished)
        if (auto f = self->OnUserEarnedReward) f(admob::Reward{"coins", 1});
      if (auto f = self->OnAdClosed) f();
    });
  }

 private:
  std::string unit_;
  uint32_t token_ = 0;
  bool loaded_ = false;
};

// Holds just an index and looks the texts up at each call, so they follow a language change or a
// house ad registered again under its key.
class LocalNativeAd final : public admob::NativeAd {
 public:
  explicit LocalNativeAd(int index) : index_(index) {}
  std::string GetHeadlineText() const override { return HouseText(index_, "headline"); }
  std::string GetBodyText() const override { return HouseText(index_, "body"); }
  std::string GetCallToActionText() const override { return HouseText(index_, "action"); }
  std::vector<Texture*> GetImageTextures() const override { return {HousePicture(index_)}; }
  // The next house ad's picture stands in for the logo: with two ads, index 1 shows picture 0, and
  // with one ad it is the ad's own. HouseAdCount is at least 1, so the remainder is defined.
  Texture* GetAdChoicesLogoTexture() const override { return HousePicture((index_ + 1) % HouseAdCount()); }
  bool RegisterCallToActionGameObject(GameObject* go) override {
    Button* b = go ? go->GetComponent<Button>() : nullptr;
    // Null fails; an object without a Button is accepted but gets no action.
    if (!b) return go != nullptr;
    // Drops the listener of an earlier registration, so one press does not open the ad twice.
    Destroy();
    // The listener captures the index, not this object, and so stays valid if the ad is freed
    // first.
    const int index = index_;
    button_ = b;
    listener_ = b->AddListener([index] { OpenHouseAd(index); });
    return true;
  }
  // The button may show the next ad: this one's action leaves it.
  void Destroy() override {
    if (Button* b = button_.get()) b->RemoveListener(listener_);
    button_ = nullptr;
  }

 private:
  int index_;
  Ref<Button> button_;
  int listener_ = 0;
};

class LocalAdLoader final : public admob::AdLoader, public std::enable_shared_from_this<LocalAdLoader> {
 public:
  explicit LocalAdLoader(std::string unit) : unit_(std::move(unit)) {}
  void LoadAd(const admob::AdRequest&) override {
    // The counter is shared by all loaders and moves on at each request, even one that fails
    // later: with three ads the requests take 0, 1, 2, 0.
    const int index = next_++ % HouseAdCount();
    LoadLater(
        *this, unit_, [](LocalAdLoader&) { return true; },
        [index](LocalAdLoader& l) {
          auto ad = std::make_shared<LocalNativeAd>(index);
          auto f = l.OnUnifiedNativeAdLoaded;
          // The handler runs on the worker thread while this thread waits for it, or directly here
          // when no worker is running.
          if (f) S().RunOnWorker([f, ad] { f(ad); });
        });
  }

 private:
  std::string unit_;
  static inline int next_ = 0;
};

std::shared_ptr<admob::BannerView> LocalAdMob::CreateBanner(const std::string& unitId, admob::AdSize size,
                                                            admob::AdPosition position) {
  // Ads have to be made as shared pointers, because LoadLater calls shared_from_this on them.
  return std::make_shared<LocalBanner>(unitId, size, position);
}
std::shared_ptr<admob::InterstitialAd> LocalAdMob::CreateInterstitial(const std::string& unitId) {
  return std::make_shared<LocalInterstitial>(unitId);
}
std::shared_ptr<admob::RewardedAd> LocalAdMob::CreateRewarded(const std::string& unitId) {
  return std::make_shared<LocalRewarded>(unitId);
}
std::shared_ptr<admob::AdLoader> LocalAdMob::CreateNativeLoader(const std::string& unitId) {
  return std::make_shared<LocalAdLoader>(unitId);
}

}  // namespace

// Called by the service's BeginFrame when the language has changed.
void RelabelBanners() {
  for (LocalBanner* b : Net().banners) b->Relabel();
}

bool AnyBannerVisible() {
  for (LocalBanner* b : Net().banners)
    if (b->visible()) return true;
  return false;
}

bool FirstBannerRect(float& x, float& y, float& w, float& h) {
  // Goes in order of creation, so with several visible banners the oldest one answers.
  for (LocalBanner* b : Net().banners)
    if (b->Rect(x, y, w, h)) return true;
  return false;
}

}  // namespace wl::local_ads

namespace wl {
admob::Network& AdPlatform::AdMob() { return local_ads::Net(); }
}  // namespace wl
