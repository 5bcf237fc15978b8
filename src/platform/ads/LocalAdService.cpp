#include "platform/ads/LocalAdService.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/ads/AdNetworks.h"
#include "platform/ads/AdSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/InputFiles.h"
#include "platform/core/Scene.h"
#include "platform/core/TextCatalog.h"
#include "platform/core/Texture.h"
#include "platform/net/Http.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(HouseAdCard) {
  WL_METHOD(Skip);
  WL_METHOD(Close);
}

namespace {

constexpr float kCloseDelay = 3.0f;  // seconds before an interstitial can be closed
constexpr int kBannerOrder = 30000;
constexpr int kCardOrder = 31000;
constexpr int kBannerAd = 2;  // the house ad the banner shows

// The game's own house ads: one of its modes, levels or vehicles per card.
struct HouseAd {
  const char* headline;
  const char* body;
  const char* action;
  Color color;
};
const HouseAd kHouseAds[] = {
    {"Free ride", "100 seconds on open water. Pick up every coin you can.", "Ride now", {0.05f, 0.35f, 0.55f, 1}},
    {"Checkpoint levels",
     "Twenty courses against the clock. Take every gate in order.",
     "Play",
     {0.10f, 0.42f, 0.30f, 1}},
    {"Racing levels", "Twenty races against two riders. Cross the line first.", "Race", {0.50f, 0.18f, 0.16f, 1}},
    {"New bikes in the showroom",
     "Faster bikes wait for you. Earn coins and ride one home.",
     "Open",
     {0.36f, 0.22f, 0.50f, 1}},
};

// A house ad's headline, body or action in the game's language (keys "ads.house.<index>.<part>").
std::string HouseText(int index, const char* part, const char* english) {
  const std::string key = "ads.house." + std::to_string(index) + "." + part, fallback = english;
  return TextCatalog::Get(key, fallback);
}
std::string CardText(const char* key, const char* english) {
  const std::string k = key, fallback = english;
  return TextCatalog::Get(k, fallback);
}
// "Racing levels: Race", as the language joins an ad's headline and action.
std::string BannerText(int index) {
  const std::string h = HouseText(index, "headline", kHouseAds[index].headline);
  const std::string a = HouseText(index, "action", kHouseAds[index].action);
  char text[160];
  TextCatalog::Compose(text, sizeof text, CardText("ads.banner", "{h}: {a}"), {{"{h}", h.c_str()}, {"{a}", a.c_str()}});
  return text;
}

class Service;
Service& S();
void RelabelBanners();

// ---- Widgets built in code ----

RectTransform* Place(GameObject* g, Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 pos, Vector2 size) {
  auto* rt = g->AddComponent<RectTransform>();
  rt->anchorMin = aMin;
  rt->anchorMax = aMax;
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

Text* Label(GameObject* parent, const char* name, const std::string& text, int size, Vector2 aMin, Vector2 aMax,
            Vector2 pos, Vector2 sizeDelta, Text::Anchor align) {
  GameObject* g = GameObject::Create(name, parent->transform());
  Place(g, aMin, aMax, {0.5f, 0.5f}, pos, sizeDelta);
  auto* t = g->AddComponent<Text>();
  t->fontSize = size;
  t->alignment = align;
  t->raycastTarget = false;
  t->SetText(text);
  return t;
}

Button* CardButton(GameObject* parent, HouseAdCard* card, const char* name, const char* method,
                   const std::string& label, Vector2 anchor, Vector2 pos) {
  GameObject* g = GameObject::Create(name, parent->transform());
  Place(g, anchor, anchor, {0.5f, 0.5f}, pos, {180, 64});
  auto* img = g->AddComponent<Image>();
  img->color = Color(0.95f, 0.95f, 0.95f, 1);
  auto* b = g->AddComponent<Button>();
  b->targetGraphic = img;
  BoundCall call;
  call.target = card;
  call.method = card->GetType().FindMethod(method);
  b->onClick.push_back(call);
  Text* t = Label(g, "Text", label, 28, {0, 0}, {1, 1}, {0, 0}, {0, 0}, Text::Anchor::MiddleCenter);
  t->color = Color(0.1f, 0.1f, 0.1f, 1);
  return b;
}

Texture* HousePicture(int index) {
  // Weak: the registry frees what it adopted when assets are unloaded; the picture is then drawn again.
  static Ref<Texture> pics[std::size(kHouseAds)];
  if (Texture* t = pics[index].get()) return t;
  auto tex = std::make_unique<Texture>();
  tex->width = 64;
  tex->height = 36;
  tex->rgba.resize(64 * 36 * 4);
  const Color c = kHouseAds[index].color;
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 64; ++x) {
      // A horizon: sky above, water below with a light wake line.
      const bool water = y > 20;
      const float k = water ? 0.6f + 0.4f * static_cast<float>(y - 20) / 16.0f
                            : 1.0f - 0.5f * static_cast<float>(y) / 20.0f;
      const bool wake = water && std::abs((y - 20) * 4 - (x - 32)) < 2;
      uint8_t* p = &tex->rgba[(y * 64 + x) * 4];
      p[0] = static_cast<uint8_t>(wake ? 240 : std::lround(255 * Mathf::Clamp01(c.r * k + (water ? 0 : 0.3f))));
      p[1] = static_cast<uint8_t>(wake ? 240 : std::lround(255 * Mathf::Clamp01(c.g * k + (water ? 0 : 0.3f))));
      p[2] = static_cast<uint8_t>(wake ? 250 : std::lround(255 * Mathf::Clamp01(c.b * k + (water ? 0.2f : 0.4f))));
      p[3] = 255;
    }
  auto* t = static_cast<Texture*>(AssetRegistry::Adopt(std::move(tex)));
  pics[index] = t;
  return t;
}

// ---- The service ----

class LocalBanner;

class Service final : public EngineSystem,
                      public admob::Network,
                      public vidnet::Network,
                      public applovin::Network,
                      public RemoteSettings {
 public:
  AdSettings settings;
  bool running = false;     // between EngineStarted and EngineStopping
  uint32_t generation = 0;  // bumped at every engine start; older loads are dropped
  std::map<std::string, int, std::less<>> loads;

  int order() const override { return 110; }  // after the UI system has delivered this frame's presses

  void EngineStarted() override {
    running = true;
    ++generation;
    settings = AdSettings::Current();
    reachability_ = DetectReachability();
    pending_.clear();
    events_.clear();
    loads.clear();
    houseIndex_ = 0;
    card_ = {};
    vidnetInit_ = false;
    vidnetReady_.clear();
    lovinInit_ = false;
    lovinInter_ = lovinIncent_ = LovinState::None;
    lovinListener_.clear();
    remote_ = nlohmann::json::object();
    StartWorker();
  }

  void EngineStopping() override {
    running = false;
    pending_.clear();
    events_.clear();
    card_ = {};
    StopWorker();
  }

  void BeginFrame() override {
    const Ticks now = Engine::Get().unscaledTicks();
    if (!pending_.empty()) {
      // Due loads complete in the order they were asked for.
      std::vector<Pending> due;
      for (auto it = pending_.begin(); it != pending_.end();)
        if (it->due <= now) {
          due.push_back(std::move(*it));
          it = pending_.erase(it);
        } else {
          ++it;
        }
      for (Pending& p : due) p.run();
    }
    DeliverEvents();
    UpdateCard(now);
    if (shownTexts_ != TextCatalog::generation()) {  // the game's language changed
      shownTexts_ = TextCatalog::generation();
      RelabelBanners();
    }
  }

  // ---- Scheduling ----
  void After(double seconds, std::function<void()> f) {
    pending_.push_back({Engine::Get().unscaledTicks() + Time::FromSeconds(seconds), std::move(f)});
  }
  void Post(std::function<void()> f) { events_.push_back(std::move(f)); }
  void DeliverEvents() {
    while (!events_.empty()) {
      std::vector<std::function<void()>> run;
      run.swap(events_);
      for (auto& f : run) {
        try {
          f();
        } catch (const std::exception& ex) {
          Debug::LogError(std::string("ad event handler failed: ") + ex.what());
        }
      }
    }
  }
  // Runs f on the worker thread and waits for it (the delivery stays in its frame).
  void RunOnWorker(std::function<void()> f) {
    if (!worker_.joinable()) return f();
    uint64_t mine;
    {
      std::lock_guard<std::mutex> l(mutex_);
      tasks_.push_back(std::move(f));
      mine = ++posted_;
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t w = write(wakeFd_, &one, sizeof one);
    std::unique_lock<std::mutex> l(mutex_);
    doneCv_.wait(l, [&] { return finished_ >= mine || !running_; });
  }
  // Without internet nothing loads, as with a real network.
  bool Offline() const { return Reachability() == NetworkReachability::NotReachable; }
  const char* AdMobLoadFailure(const std::string& unit) const {
    if (unit.empty()) return "no ad unit id";
    if (Offline()) return "Network error";
    return settings.fillAdMob ? nullptr : "No fill";
  }
  void CountLoad(const char* network) { ++loads[network]; }

  // ---- Full-screen cards ----
  enum class CardKind { None, Interstitial, Video };
  // onClose(finished) runs on the main thread once the card is gone.
  void ShowCard(CardKind kind, std::function<void(bool finished)> onClose) {
    if (card_.kind != CardKind::None) CloseCard(false);  // a second show replaces the first
    const int index = houseIndex_++ % static_cast<int>(std::size(kHouseAds));
    const HouseAd& ad = kHouseAds[index];
    GameObject* root = GameObject::Create(kind == CardKind::Video ? "HouseAdVideo" : "HouseAdInterstitial");
    DontDestroyOnLoad(root);
    root->AddComponent<RectTransform>();
    auto* cv = root->AddComponent<Canvas>();
    cv->sortingOrder = kCardOrder;
    cv->modal = true;
    auto* cardComp = root->AddComponent<HouseAdCard>();
    GameObject* back = GameObject::Create("Backdrop", root->transform());
    Place(back, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    back->AddComponent<Image>()->color = ad.color;  // takes every press behind the card's buttons
    GameObject* pic = GameObject::Create("Picture", root->transform());
    Place(pic, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {512, 288});
    auto* raw = pic->AddComponent<RawImage>();
    raw->texture = HousePicture(index);
    raw->raycastTarget = false;
    Label(root, "Tag", CardText("ad.tag", "Ad"), 22, {0, 1}, {0, 1}, {60, -30}, {100, 40}, Text::Anchor::MiddleCenter);
    Label(root, "Headline", HouseText(index, "headline", ad.headline), 48, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -100},
          {1000, 64}, Text::Anchor::MiddleCenter);
    Label(root, "Body", HouseText(index, "body", ad.body), 26, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -160}, {1000, 40},
          Text::Anchor::MiddleCenter);
    card_ = {};
    card_.kind = kind;
    card_.root = root;
    card_.shownAt = Engine::Get().unscaledTicks();
    card_.length = kind == CardKind::Video ? settings.videoSeconds : kCloseDelay;
    card_.onClose = std::move(onClose);
    card_.close = CardButton(root, cardComp, "Close", "Close", CardText("common.close", "Close"), {1, 1}, {-110, -50});
    if (kind == CardKind::Video) {
      GameObject* barBack = GameObject::Create("Progress", root->transform());
      Place(barBack, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {-160, 60}, {800, 18});
      barBack->AddComponent<Image>()->color = Color(0, 0, 0, 0.45f);
      GameObject* fill = GameObject::Create("Fill", barBack->transform());
      Place(fill, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
      auto* bar = fill->AddComponent<Image>();
      bar->color = Color(1.0f, 0.82f, 0.2f, 1);
      bar->type = Image::Type::Filled;
      bar->fillMethod = Image::FillMethod::Horizontal;
      bar->fillAmount = 0;
      bar->raycastTarget = false;
      card_.bar = bar;
      card_.secondsText =
          Label(root, "SecondsLeft", "", 26, {0.5f, 0}, {0.5f, 0}, {340, 60}, {160, 40}, Text::Anchor::MiddleLeft);
      card_.skip = CardButton(root, cardComp, "Skip", "Skip", CardText("ads.skip", "Skip"), {1, 0}, {-110, 60});
      card_.close->gameObject()->SetActive(false);
    } else {
      card_.close->interactable = false;
    }
    UpdateCard(card_.shownAt);
    Engine::Get().SetCovered(true);
    AudioListener::pause = true;
  }

  void CloseCard(bool pressedClose) {
    if (card_.kind == CardKind::None) return;
    const bool finished = pressedClose && (card_.kind == CardKind::Interstitial || card_.finished);
    if (GameObject* g = card_.root.get()) {
      g->SetActive(false);
      Destroy(g);
    }
    auto onClose = std::move(card_.onClose);
    card_ = {};
    Engine::Get().SetCovered(false);
    AudioListener::pause = false;
    if (onClose) Post([onClose, finished] { onClose(finished); });
  }

  void UpdateCard(Ticks now) {
    if (card_.kind == CardKind::None) return;
    if (!card_.root) {  // destroyed from outside (an engine restart): nothing covers the app any more
      card_ = {};
      Engine::Get().SetCovered(false);
      AudioListener::pause = false;
      return;
    }
    const double elapsed = Time::ToSeconds(now - card_.shownAt);
    if (card_.kind == CardKind::Interstitial) {
      if (Button* b = card_.close.get()) b->interactable = elapsed >= kCloseDelay;
      return;
    }
    const double len = card_.length;
    if (Image* bar = card_.bar.get()) bar->fillAmount = static_cast<float>(std::min(1.0, elapsed / len));
    const int left = std::max(0, static_cast<int>(std::ceil(len - elapsed - 1e-9)));
    if (left != card_.shownLeft) {
      card_.shownLeft = left;
      if (Text* t = card_.secondsText.get()) {
        static const std::string kKey = "ads.seconds_left", kLeft = "{n} s left";
        char n[16], text[64];
        std::snprintf(n, sizeof n, "%d", left);
        TextCatalog::Compose(text, sizeof text, TextCatalog::Get(kKey, kLeft), {{"{n}", n}});
        t->SetText(text);
      }
    }
    if (!card_.finished && elapsed >= len) {
      card_.finished = true;
      if (Button* s = card_.skip.get()) s->gameObject()->SetActive(false);
      if (Button* c = card_.close.get()) c->gameObject()->SetActive(true);
    }
  }

  std::string cardShowing() const {
    return card_.kind == CardKind::Video ? "video" : card_.kind == CardKind::Interstitial ? "interstitial" : "";
  }

  // ---- admob::Network ----
  void Initialize(const std::string&) override {}
  void SetiOSAppPauseOnBackground(bool) override {}
  float DeviceScale() const override {
    // One density-independent pixel is one pixel of the 1280x720 layout the game's screens use.
    const float w = Screen::width > 0 ? static_cast<float>(Screen::width) : 1280.0f;
    const float h = Screen::height > 0 ? static_cast<float>(Screen::height) : 720.0f;
    return std::sqrt((w / 1280.0f) * (h / 720.0f));
  }
  admob::AdSize AnchoredAdaptiveBannerAdSizeWithWidth(int widthDp) const override {
    const int w = std::max(1, widthDp);
    return {w, std::clamp(static_cast<int>(std::lround(w * 0.15625)), 50, 90), false};
  }
  std::shared_ptr<admob::BannerView> CreateBanner(const std::string& unitId, admob::AdSize size,
                                                  admob::AdPosition position) override;
  std::shared_ptr<admob::InterstitialAd> CreateInterstitial(const std::string& unitId) override;
  std::shared_ptr<admob::RewardedAd> CreateRewarded(const std::string& unitId) override;
  std::shared_ptr<admob::AdLoader> CreateNativeLoader(const std::string& unitId) override;

  // ---- vidnet::Network ----
  void Initialize(const std::string& gameId, bool) override {
    vidnetInit_ = !gameId.empty();
    if (!vidnetInit_) return;
    for (const char* p : {"", "rewardedVideo"}) LoadPlacement(p);
  }
  bool IsReady(const std::string& placement) override {
    auto it = vidnetReady_.find(placement);
    return vidnetInit_ && it != vidnetReady_.end() && it->second;
  }
  void Show(const std::string& placement, std::function<void(vidnet::ShowResult)> onFinish) override {
    auto report = [onFinish](vidnet::ShowResult r) {
      if (onFinish) onFinish(r);
    };
    if (!IsReady(placement) || settings.showFails) {
      Post([report] { report(vidnet::ShowResult::Failed); });
      return;
    }
    vidnetReady_[placement] = false;
    const bool rewarded = placement == "rewardedVideo";
    ShowCard(rewarded ? CardKind::Video : CardKind::Interstitial, [this, report, placement, rewarded](bool finished) {
      report(finished || !rewarded ? vidnet::ShowResult::Finished : vidnet::ShowResult::Skipped);
      LoadPlacement(placement);
    });
  }
  void LoadPlacement(const std::string& placement) {
    CountLoad("vidnet");
    const uint32_t gen = generation;
    After(settings.latency, [this, placement, gen] {
      if (gen == generation && settings.fillVidnet && !Offline()) vidnetReady_[placement] = true;
    });
  }

  // ---- applovin::Network ----
  enum class LovinState { None, Loading, Ready };
  void SetSdkKey(const std::string& key) override { lovinKey_ = key; }
  void InitializeSdk() override { lovinInit_ = !lovinKey_.empty(); }
  void SetUnityAdListener(const std::string& objectName) override { lovinListener_ = objectName; }
  bool HasPreloadedInterstitial() override { return lovinInit_ && lovinInter_ == LovinState::Ready; }
  bool IsIncentInterstitialReady() override { return lovinInit_ && lovinIncent_ == LovinState::Ready; }
  void PreloadInterstitial() override { LovinLoad(lovinInter_, "LOADEDINTER"); }
  void LoadRewardedInterstitial() override { LovinLoad(lovinIncent_, "LOADEDREWARDED"); }
  void ShowInterstitial() override {
    if (!HasPreloadedInterstitial()) return;
    lovinInter_ = LovinState::None;
    if (settings.showFails) return LovinEvent("DISPLAYFAILEDINTER");
    LovinEvent("DISPLAYEDINTER");
    ShowCard(CardKind::Interstitial, [this](bool) { LovinEvent("HIDDENINTER"); });
  }
  void ShowRewardedInterstitial() override {
    if (!IsIncentInterstitialReady()) return;
    lovinIncent_ = LovinState::None;
    if (settings.showFails) return LovinEvent("DISPLAYFAILEDINTER");
    LovinEvent("DISPLAYEDINTER");
    LovinEvent("VIDEOBEGAN");
    ShowCard(CardKind::Video, [this](bool finished) {
      LovinEvent("VIDEOSTOPPED");
      if (finished) LovinEvent("REWARDAPPROVEDINFO|1|coins");
      LovinEvent("HIDDENINTER");
    });
  }
  void LovinLoad(LovinState& state, const char* loadedEvent) {
    if (!lovinInit_) return;
    CountLoad("applovin");
    state = LovinState::Loading;
    const uint32_t gen = generation;
    LovinState* which = &state;
    std::string loaded = loadedEvent;
    After(settings.latency, [this, which, gen, loaded] {
      if (gen != generation || *which != LovinState::Loading) return;
      if (settings.fillAppLovin && !Offline()) {
        *which = LovinState::Ready;
        LovinEvent(loaded);
      } else {
        *which = LovinState::None;
        LovinEvent("LOADFAILED");
      }
    });
  }
  // Events reach the listener object by name, as the plugin's message does.
  void LovinEvent(const std::string& ev) {
    const std::string name = lovinListener_;
    Post([name, ev] {
      if (name.empty()) return;
      GameObject* go = GameObject::Find(name);
      if (!go) return;
      for (auto& c : go->components()) {
        Component* comp = c.get();
        if (comp->destroyRequested()) continue;
        const MethodInfo* m = comp->GetType().FindMethod("onAppLovinEventReceived");
        if (m && m->arg == ArgKind::String) m->invoke(comp, Arg::String(ev));
      }
    });
  }

  // ---- RemoteSettings ----
  void Refresh() override {
    remote_ = nlohmann::json::object();
    const std::string& src = settings.remoteSettings;
    if (src.empty()) return;
    std::string text, error;
    if (src.compare(0, 7, "http://") == 0 || src.compare(0, 8, "https://") == 0) {
      // Read once per call, with short limits (a test's loopback server or a local file).
      HttpLimits limits;
      limits.maxBytes = 64 * 1024;
      limits.timing.connectTimeoutMs = 1000;
      limits.timing.totalTimeoutMs = 2000;
      auto req = HttpRequest::Get(src, limits);
      while (!req->done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (!req->error().empty())
        error = src + ": " + req->error();
      else
        text = req->body();
    } else if (!ReadInputFile(src, text, error, 64 * 1024)) {
      text.clear();
    }
    nlohmann::json j;
    if (error.empty() && !ParseJson(text, j, error)) error = src + ": " + error;
    if (error.empty() && !j.is_object()) error = src + ": not a JSON object";
    if (!error.empty()) {
      Debug::LogWarning("remote settings not read (" + error + "); the defaults apply");
      return;
    }
    remote_ = std::move(j);
  }
  int GetInt(const std::string& key, int def) override {
    auto it = remote_.find(key);
    if (it == remote_.end() || !it->is_number_integer()) return def;
    if (it->is_number_unsigned()) {
      const auto v = it->get<uint64_t>();
      return v <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(v) : def;
    }
    const auto v = it->get<int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? static_cast<int>(v) : def;
  }
  bool GetBool(const std::string& key, bool def) override {
    auto it = remote_.find(key);
    return it != remote_.end() && it->is_boolean() ? it->get<bool>() : def;
  }

  // ---- Reachability and the ping's answering port ----
  NetworkReachability Reachability() const { return reachability_; }
  // Read once per run from the setting, else from the machine's interfaces.
  NetworkReachability DetectReachability() const {
    if (settings.reachability >= 0) return static_cast<NetworkReachability>(settings.reachability);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool any = false;
    for (ifaddrs* i = list; i && !any; i = i->ifa_next)
      any = i->ifa_addr && (i->ifa_flags & IFF_UP) && !(i->ifa_flags & IFF_LOOPBACK) &&
            (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
    freeifaddrs(list);
    return any ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
  }
  std::string PingAddress() const { return port_ > 0 ? "127.0.0.1:" + std::to_string(port_) : "127.0.0.1:9"; }

  // Banners shown, for the inspection functions.
  std::vector<LocalBanner*> banners;

 private:
  struct Pending {
    Ticks due;
    std::function<void()> run;
  };
  struct Card {
    CardKind kind = CardKind::None;
    Ref<GameObject> root;
    Ref<Image> bar;
    Ref<Text> secondsText;
    Ref<Button> skip, close;
    Ticks shownAt = 0;
    double length = 0;
    bool finished = false;
    int shownLeft = -1;
    std::function<void(bool)> onClose;
  };

  void StartWorker() {
    if (worker_.joinable()) return;
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listenFd_, 16) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      if (listenFd_ >= 0) close(listenFd_);
      listenFd_ = -1;
      port_ = 0;
    } else {
      port_ = ntohs(a.sin_port);
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return;
    {
      std::lock_guard<std::mutex> l(mutex_);
      running_ = true;
      posted_ = finished_ = 0;
    }
    worker_ = std::thread([this] { WorkerLoop(); });
  }

  void StopWorker() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard<std::mutex> l(mutex_);
      running_ = false;
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t w = write(wakeFd_, &one, sizeof one);
    worker_.join();
    close(wakeFd_);
    wakeFd_ = -1;
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    port_ = 0;
    tasks_.clear();
  }

  void WorkerLoop() {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
    const nfds_t n = listenFd_ >= 0 ? 2 : 1;
    for (;;) {
      if (poll(fds, n, -1) < 0 && errno != EINTR) break;
      if (n > 1 && (fds[1].revents & POLLIN)) {
        // The ping measured the connection's set-up; the answer needs nothing more.
        int c = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) close(c);
      }
      if (fds[0].revents & POLLIN) {
        uint64_t v;
        [[maybe_unused]] ssize_t r = read(wakeFd_, &v, sizeof v);
      }
      std::deque<std::function<void()>> run;
      {
        std::lock_guard<std::mutex> l(mutex_);
        if (!running_) break;
        run.swap(tasks_);
      }
      for (auto& f : run) {
        f();
        std::lock_guard<std::mutex> l(mutex_);
        ++finished_;
        doneCv_.notify_all();
      }
    }
    std::lock_guard<std::mutex> l(mutex_);
    doneCv_.notify_all();
  }

  NetworkReachability reachability_ = NetworkReachability::NotReachable;
  std::vector<Pending> pending_;
  std::vector<std::function<void()>> events_;
  int houseIndex_ = 0;
  int shownTexts_ = 0;  // the text catalogue's generation the banners were written in
  Card card_;
  bool vidnetInit_ = false;
  std::map<std::string, bool, std::less<>> vidnetReady_;
  std::string lovinKey_, lovinListener_;
  bool lovinInit_ = false;
  LovinState lovinInter_ = LovinState::None, lovinIncent_ = LovinState::None;
  nlohmann::json remote_ = nlohmann::json::object();

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable doneCv_;
  std::deque<std::function<void()>> tasks_;
  uint64_t posted_ = 0, finished_ = 0;
  bool running_ = false;
  int wakeFd_ = -1, listenFd_ = -1, port_ = 0;
};

// Never destroyed: ads the game keeps in static fields may outlive every other static.
Service& S() {
  static Service* s = new Service;
  return *s;
}

[[maybe_unused]] const bool kServiceRegistered = [] {
  Engine::Get().AddSystem(&S());
  return true;
}();

// ---- AdMob objects ----

// One AdMob load: counted now, finished after the latency unless the ad is gone, the engine
// restarted or `wanted` says a later load or a Destroy overtook it; then it fails with the
// network's reason or runs `loaded` (both written in the ad's members, so they reach its state).
template <class Ad, class Wanted, class Loaded>
void LoadLater(Ad& ad, const std::string& unit, Wanted wanted, Loaded loaded) {
  S().CountLoad("admob");
  const uint32_t gen = S().generation;
  std::weak_ptr<Ad> weak = ad.shared_from_this();
  S().After(S().settings.latency, [weak, gen, unit, wanted, loaded] {
    auto self = weak.lock();
    if (!self || gen != S().generation || !wanted(*self)) return;
    if (const char* why = S().AdMobLoadFailure(unit)) {
      if (auto f = self->OnAdFailedToLoad) f(why);
      return;
    }
    loaded(*self);
  });
}

class LocalBanner final : public admob::BannerView, public std::enable_shared_from_this<LocalBanner> {
 public:
  LocalBanner(std::string unit, admob::AdSize size, admob::AdPosition pos)
      : unit_(std::move(unit)), size_(size), pos_(pos) {
    S().banners.push_back(this);
  }
  ~LocalBanner() override {
    std::erase(S().banners, this);
    if (S().running) RemoveStrip();
  }
  void LoadAd(const admob::AdRequest&) override {
    if (destroyed_) return;
    const uint32_t token = ++token_;
    LoadLater(
        *this, unit_, [token](LocalBanner& b) { return !b.destroyed_ && token == b.token_; },
        [](LocalBanner& b) {
          b.loaded_ = true;
          b.BuildStrip();
          if (auto f = b.OnAdLoaded) f();
        });
  }
  void Hide() override {
    hidden_ = true;
    if (GameObject* g = strip_.get()) g->SetActive(false);
  }
  void Show() override {
    hidden_ = false;
    if (GameObject* g = strip_.get()) g->SetActive(true);
  }
  void Destroy() override {
    destroyed_ = true;
    RemoveStrip();
  }
  bool visible() const {
    GameObject* g = strip_.get();
    return g && g->activeInHierarchy();
  }
  bool Rect(float& x, float& y, float& w, float& h) const {
    if (!visible()) return false;
    Layout(x, y, w, h);
    return true;
  }
  // The strip's text in the language of the moment.
  void Relabel() {
    if (GameObject* g = strip_.get())
      if (Transform* t = g->transform()->Find("Strip/Headline"))
        if (Text* label = t->gameObject()->GetComponent<Text>()) label->SetText(BannerText(kBannerAd));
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
    x = left ? 0 : right ? 1280 - w : (1280 - w) / 2;
    y = top ? 0 : center ? (720 - h) / 2 : 720 - h;
  }
  void Size(float& w, float& h) const {
    w = size_.fullWidth ? 1280.0f : static_cast<float>(std::min(size_.width, 1280));
    h = static_cast<float>(std::min(size_.height, 720));
  }
  void BuildStrip() {
    if (strip_) return;
    GameObject* root = GameObject::Create("AdBanner");
    DontDestroyOnLoad(root);
    root->AddComponent<RectTransform>();
    auto* cv = root->AddComponent<Canvas>();
    cv->sortingOrder = kBannerOrder;
    cv->matchWidthOrHeight = 0.5f;
    float x = 0, y = 0, w = 0, h = 0;
    strip_ = root;
    Layout(x, y, w, h);
    GameObject* band = GameObject::Create("Strip", root->transform());
    // Reference pixels from the top-left corner of the 1280x720 layout.
    Place(band, {0, 1}, {0, 1}, {0, 1}, {x, -y}, {w, h});
    band->AddComponent<Image>()->color = Color(0.08f, 0.1f, 0.14f, 0.92f);
    GameObject* pic = GameObject::Create("Picture", band->transform());
    Place(pic, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {4, 0}, {h * 16 / 9 - 8, h - 8});
    auto* raw = pic->AddComponent<RawImage>();
    raw->texture = HousePicture(kBannerAd);
    raw->raycastTarget = false;
    Text* t = Label(band, "Headline", BannerText(kBannerAd), static_cast<int>(std::min(22.0f, h * 0.45f)), {0, 0},
                    {1, 1}, {h * 16 / 18, 0}, {-h * 16 / 9, 0}, Text::Anchor::MiddleCenter);
    t->color = Color(1, 1, 1, 1);
    if (hidden_) root->SetActive(false);
  }
  void RemoveStrip() {
    if (GameObject* g = strip_.get()) {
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

class LocalInterstitial final : public admob::InterstitialAd, public std::enable_shared_from_this<LocalInterstitial> {
 public:
  explicit LocalInterstitial(std::string unit) : unit_(std::move(unit)) {}
  void LoadAd(const admob::AdRequest&) override {
    if (destroyed_) return;
    loaded_ = false;
    const uint32_t token = ++token_;
    LoadLater(
        *this, unit_, [token](LocalInterstitial& i) { return !i.destroyed_ && token == i.token_; },
        [](LocalInterstitial& i) {
          i.loaded_ = true;
          if (auto f = i.OnAdLoaded) f();
        });
  }
  bool IsLoaded() const override { return loaded_ && !destroyed_; }
  void Show() override {
    if (!IsLoaded()) return;
    loaded_ = false;
    if (S().settings.showFails) return;
    auto self = shared_from_this();
    S().Post([self] {
      if (auto f = self->OnAdOpening) f();
    });
    S().ShowCard(Service::CardKind::Interstitial, [self](bool) {
      if (auto f = self->OnAdClosed) f();
    });
  }
  void Destroy() override {
    destroyed_ = true;
    loaded_ = false;
  }

 private:
  std::string unit_;
  uint32_t token_ = 0;
  bool loaded_ = false, destroyed_ = false;
};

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
      S().Post([self] {
        if (auto f = self->OnAdFailedToShow) f("The ad could not be shown");
      });
      return;
    }
    S().Post([self] {
      if (auto f = self->OnAdOpening) f();
    });
    S().ShowCard(Service::CardKind::Video, [self](bool finished) {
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

class LocalNativeAd final : public admob::NativeAd {
 public:
  explicit LocalNativeAd(int index) : index_(index) {}
  std::string GetHeadlineText() const override { return HouseText(index_, "headline", kHouseAds[index_].headline); }
  std::string GetBodyText() const override { return HouseText(index_, "body", kHouseAds[index_].body); }
  std::string GetCallToActionText() const override { return HouseText(index_, "action", kHouseAds[index_].action); }
  std::vector<Texture*> GetImageTextures() const override { return {HousePicture(index_)}; }
  Texture* GetAdChoicesLogoTexture() const override { return HousePicture((index_ + 1) % std::size(kHouseAds)); }
  bool RegisterCallToActionGameObject(GameObject* go) override { return go != nullptr; }
  void Destroy() override {}

 private:
  int index_;
};

class LocalAdLoader final : public admob::AdLoader, public std::enable_shared_from_this<LocalAdLoader> {
 public:
  explicit LocalAdLoader(std::string unit) : unit_(std::move(unit)) {}
  void LoadAd(const admob::AdRequest&) override {
    const int index = next_++ % static_cast<int>(std::size(kHouseAds));
    LoadLater(
        *this, unit_, [](LocalAdLoader&) { return true; },
        [index](LocalAdLoader& l) {
          auto ad = std::make_shared<LocalNativeAd>(index);
          auto f = l.OnUnifiedNativeAdLoaded;
          if (f) S().RunOnWorker([f, ad] { f(ad); });
        });
  }

 private:
  std::string unit_;
  static inline int next_ = 0;
};

std::shared_ptr<admob::BannerView> Service::CreateBanner(const std::string& unitId, admob::AdSize size,
                                                         admob::AdPosition position) {
  return std::make_shared<LocalBanner>(unitId, size, position);
}
std::shared_ptr<admob::InterstitialAd> Service::CreateInterstitial(const std::string& unitId) {
  return std::make_shared<LocalInterstitial>(unitId);
}
std::shared_ptr<admob::RewardedAd> Service::CreateRewarded(const std::string& unitId) {
  return std::make_shared<LocalRewarded>(unitId);
}
std::shared_ptr<admob::AdLoader> Service::CreateNativeLoader(const std::string& unitId) {
  return std::make_shared<LocalAdLoader>(unitId);
}

void RelabelBanners() {
  for (LocalBanner* b : S().banners) b->Relabel();
}

}  // namespace

void HouseAdCard::Skip() { S().CloseCard(false); }
void HouseAdCard::Close() { S().CloseCard(true); }

admob::Network& AdPlatform::AdMob() { return S(); }
vidnet::Network& AdPlatform::VideoAds() { return S(); }
applovin::Network& AdPlatform::AppLovin() { return S(); }
RemoteSettings& AdPlatform::Remote() { return S(); }
NetworkReachability AdPlatform::internetReachability() { return S().Reachability(); }
std::string AdPlatform::pingTarget() {
  return S().settings.pingTarget.empty() ? S().PingAddress() : S().settings.pingTarget;
}

std::string LocalAdService::cardShowing() { return S().cardShowing(); }
bool LocalAdService::bannerVisible() {
  for (LocalBanner* b : S().banners)
    if (b->visible()) return true;
  return false;
}
bool LocalAdService::bannerRect(float& x, float& y, float& w, float& h) {
  for (LocalBanner* b : S().banners)
    if (b->Rect(x, y, w, h)) return true;
  return false;
}
std::string LocalAdService::pingAddress() { return S().PingAddress(); }
int LocalAdService::loadsRequested(const std::string& network) {
  auto it = S().loads.find(network);
  return it == S().loads.end() ? 0 : it->second;
}

}  // namespace wl
