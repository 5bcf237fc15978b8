// The local ad service's core: the clock of pending loads, the queue of events, the full-screen
// cards, the worker thread with the ping's answering port, and whether the machine is online.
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

#include "platform/ads/HouseAds.h"
#include "platform/ads/internal/LocalAds.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/TextCatalog.h"
#include "platform/core/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UINavigation.h"

namespace wl {

// CardButton looks these methods up by name, so the names here and in its calls have to match.
WL_REGISTER(HouseAdCard) {
  WL_METHOD(Skip);
  WL_METHOD(Close);
}

namespace local_ads {

namespace {

constexpr float kCloseDelay = 3.0f;  // seconds before an interstitial can be closed

// The two vectors run in parallel by index, but `pictures` grows only when HousePicture needs it
// and may be the shorter one.
struct HouseAdList {
  std::vector<HouseAd> ads;
  std::vector<Ref<Texture>> pictures;  // weak: the registry frees what it adopted when assets are unloaded
};
// Never destroyed, like the service: an ad the game keeps in a static field may ask for its texts late.
HouseAdList& Registered() {
  static HouseAdList* list = new HouseAdList;
  return *list;
}

// The card shown when the game registered no house ads.
const HouseAd& Blank() {
  static const HouseAd* blank = new HouseAd{"", "", "", "", Color(0.2f, 0.22f, 0.26f, 1), {}, false, {}};
  return *blank;
}

// Accepts any index, so an ad that kept an old index still gets an answer. The reference points
// into the list and may dangle after the next Register.
const HouseAd& AdAt(int index) {
  const auto& ads = Registered().ads;
  return index >= 0 && static_cast<size_t>(index) < ads.size() ? ads[static_cast<size_t>(index)] : Blank();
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
  // The press is bound by method name to the card component, which passes it on to CloseCard.
  call.method = card->GetType().FindMethod(method);
  b->onClick.push_back(call);
  Text* t = Label(g, "Text", label, 28, {0, 0}, {1, 1}, {0, 0}, {0, 0}, TextAnchor::MiddleCenter);
  t->color = Color(0.1f, 0.1f, 0.1f, 1);
  return b;
}

// The constant exists for its initializer, which adds the service to the engine before main. S()
// builds the service on first use, so the order in which files are initialized does not matter.
[[maybe_unused]] const bool kServiceRegistered = [] {
  Engine::Get().AddSystem(&S());
  return true;
}();

}  // namespace

// ---- House ads ----

int HouseAdCount() { return std::max<int>(1, static_cast<int>(Registered().ads.size())); }

int BannerAd() {
  const auto& ads = Registered().ads;
  // The first ad marked for the banner wins; with none marked it is index 0, which AdAt also
  // resolves when the list is empty.
  for (size_t i = 0; i < ads.size(); ++i)
    if (ads[i].banner) return static_cast<int>(i);
  return 0;
}

std::string HouseText(int index, const char* part) {
  const HouseAd& ad = AdAt(index);
  const std::string_view p = part;
  // Any part other than "headline" and "body" gets the action text.
  const std::string& english = p == "headline" ? ad.headline : p == "body" ? ad.body : ad.action;
  if (ad.textKey.empty()) return english;
  return TextCatalog::Get(ad.textKey + "." + part, english);
}

std::string CardText(const char* key, const char* english) {
  const std::string k = key, fallback = english;
  return TextCatalog::Get(k, fallback);
}

std::string BannerText(int index) {
  const std::string h = HouseText(index, "headline");
  const std::string a = HouseText(index, "action");
  char text[160];
  // The pattern is looked up too, so a language may put the action before the headline.
  TextCatalog::Compose(text, sizeof text, CardText("ads.banner", "{h}: {a}"), {{"{h}", h.c_str()}, {"{a}", a.c_str()}});
  return text;
}

void OpenHouseAd(int index) {
  // A copy: the action may register ads again or load a scene.
  const std::function<void()> open = AdAt(index).open;
  if (open) open();
}

Texture* HousePicture(int index) {
  const HouseAd& ad = AdAt(index);
  if (!ad.picture) return nullptr;
  auto& pics = Registered().pictures;
  // Brings the vector up to the number of ads, since more may have been registered since the last
  // call. The index is in range here: AdAt answers a bad one with the blank ad, which has no
  // picture and has already returned.
  pics.resize(Registered().ads.size());
  Ref<Texture>& pic = pics[static_cast<size_t>(index)];
  if (Texture* t = pic.get()) return t;
  std::unique_ptr<Texture> tex = ad.picture();
  if (!tex) return nullptr;
  // The registry owns the texture and the list only refers to it. Once the registry frees it, the
  // reference reads as null and the next call draws the picture again.
  auto* t = static_cast<Texture*>(AssetRegistry::Adopt(std::move(tex)));
  pic = t;
  return t;
}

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
            Vector2 pos, Vector2 sizeDelta, TextAnchor align) {
  GameObject* g = GameObject::Create(name, parent->transform());
  Place(g, aMin, aMax, {0.5f, 0.5f}, pos, sizeDelta);
  auto* t = g->AddComponent<Text>();
  t->fontSize = size;
  t->alignment = align;
  // Lets a press through to what lies beneath, as with the text on a card's button.
  t->raycastTarget = false;
  t->SetText(text);
  return t;
}

// ---- The service ----

Service& S() {
  // Left undestroyed on purpose, so ads kept in static fields can still reach it while the program
  // exits.
  static Service* s = new Service;
  return *s;
}

void Service::EngineStarted() {
  running = true;
  // Loads begun in an earlier run carry the old number, and LoadLater drops them by it.
  ++generation;
  // Has to come before DetectReachability, which reads the setting.
  settings = AdSettings::Current();
  reachability_ = DetectReachability();
  pending_.clear();
  events_.clear();
  loads.clear();
  houseIndex_ = 0;
  card_ = {};
  raceEnded_ = interstitialShown_ = false;
  lastInterstitial_ = 0;
  ResetVideoAds();
  ResetAppLovin();
  ResetRemoteSettings();
  StartWorker();
}

void Service::EngineStopping() {
  // Cleared first, so banners destroyed from here on leave their strips alone. The card is dropped
  // without calling its close handler.
  running = false;
  pending_.clear();
  events_.clear();
  card_ = {};
  StopWorker();
}

// The order lets one frame carry a result through: due loads run first, events they post are
// delivered right after, and the card then moves on.
void Service::BeginFrame() {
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
  // Strips keep the text they were built with, so a new catalogue generation is the signal to
  // write it again.
  if (shownTexts_ != TextCatalog::generation()) {  // the game's language changed
    shownTexts_ = TextCatalog::generation();
    RelabelBanners();
  }
}

// ---- Scheduling ----

void Service::After(double seconds, std::function<void()> f) {
  // The delay is a lower limit: with a latency of 0.5 the load completes in the first BeginFrame
  // at least half a second from now.
  pending_.push_back({Engine::Get().unscaledTicks() + Time::FromSeconds(seconds), std::move(f)});
}

// Handlers run from DeliverEvents and so never inside the call that posted them.
void Service::Post(std::function<void()> f) { events_.push_back(std::move(f)); }

void Service::DeliverEvents() {
  // Swapping the batch out lets handlers post more while it runs. The loop goes on until nothing
  // is left, so those are delivered in the same frame, after the current batch.
  while (!events_.empty()) {
    std::vector<std::function<void()>> run;
    run.swap(events_);
    for (auto& f : run) {
      // One handler's exception is logged, and the rest of the batch still runs.
      try {
        f();
      } catch (const std::exception& ex) {
        Debug::LogError(std::string("ad event handler failed: ") + ex.what());
      }
    }
  }
}

// Runs a task on the worker and returns when it is done. It must not be called from within such a
// task: the worker would wait for itself.
void Service::RunOnWorker(std::function<void()> f) {
  if (!worker_.joinable()) return f();
  uint64_t mine;
  {
    std::lock_guard<std::mutex> l(mutex_);
    tasks_.push_back(std::move(f));
    // Tasks run in the order they were queued, so the running total serves as a ticket: the third
    // task gets 3 and is done once finished_ reaches 3.
    mine = ++posted_;
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t w = write(wakeFd_, &one, sizeof one);
  std::unique_lock<std::mutex> l(mutex_);
  // The condition is checked under the lock before sleeping, so a task that finished in the
  // meantime is not missed. A stopping worker also ends the wait, whether or not the task ran.
  doneCv_.wait(l, [&] { return finished_ >= mine || !running_; });
}

// ---- Full-screen cards ----

void Service::ShowCard(CardKind kind, std::function<void(bool finished)> onClose) {
  if (card_.kind != CardKind::None) CloseCard(false);  // a second show replaces the first
  // Each card takes the next house ad, and after the last comes the first again; EngineStarted
  // sets the counter back.
  const int index = houseIndex_++ % HouseAdCount();
  const HouseAd& ad = AdAt(index);
  GameObject* root = GameObject::Create(kind == CardKind::Video ? "HouseAdVideo" : "HouseAdInterstitial");
  DontDestroyOnLoad(root);
  root->AddComponent<RectTransform>();
  auto* cv = root->AddComponent<Canvas>();
  cv->sortingOrder = kCardOrder;
  cv->modal = true;
  auto* cardComp = root->AddComponent<HouseAdCard>();
  GameObject* back = GameObject::Create("Backdrop", root->transform());
  Place(back, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  back->AddComponent<Image>()->color = ad.backdrop;  // takes every press behind the card's buttons
  GameObject* pic = GameObject::Create("Picture", root->transform());
  Place(pic, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {512, 288});
  auto* raw = pic->AddComponent<RawImage>();
  raw->texture = HousePicture(index);
  raw->raycastTarget = false;
  Label(root, "Tag", CardText("ad.tag", "Ad"), 22, {0, 1}, {0, 1}, {60, -30}, {100, 40}, TextAnchor::MiddleCenter);
  Label(root, "Headline", HouseText(index, "headline"), 48, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -100}, {1000, 64},
        TextAnchor::MiddleCenter);
  Label(root, "Body", HouseText(index, "body"), 26, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -160}, {1000, 40},
        TextAnchor::MiddleCenter);
  card_ = {};
  card_.kind = kind;
  card_.root = root;
  card_.shownAt = Engine::Get().unscaledTicks();
  if (kind == CardKind::Interstitial) {
    // The pace is counted from the moment the card appears, not from its closing.
    interstitialShown_ = true;
    lastInterstitial_ = card_.shownAt;
  }
  card_.length = kind == CardKind::Video ? settings.videoSeconds : kCloseDelay;
  card_.onClose = std::move(onClose);
  card_.close = CardButton(root, cardComp, "Close", "Close", CardText("common.close", "Close"), {1, 1}, {-110, -50});
  // Escape and the pad's B (or Start) press Close once it can be pressed, as any way out.
  card_.close->gameObject()->AddComponent<CancelButton>();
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
        Label(root, "SecondsLeft", "", 26, {0.5f, 0}, {0.5f, 0}, {340, 60}, {160, 40}, TextAnchor::MiddleLeft);
    card_.skip = CardButton(root, cardComp, "Skip", "Skip", CardText("ads.skip", "Skip"), {1, 0}, {-110, 60});
    // A video keeps Close out of sight until its end, with Skip in its place; an interstitial
    // shows Close from the start but does not let it be pressed yet.
    card_.close->gameObject()->SetActive(false);
  } else {
    card_.close->interactable = false;
  }
  // Called at once so the bar and the seconds are filled in before the next frame.
  UpdateCard(card_.shownAt);
  // The cover and the sound's pause belong together: each path that ends a card while the engine
  // runs has to undo both.
  Engine::Get().SetCovered(true);
  AudioListener::pause = true;
}

void Service::CloseCard(bool pressedClose) {
  if (card_.kind == CardKind::None) return;
  // Close on an interstitial counts as finished, and Close on a video only after its full length;
  // Skip or a replacement never does.
  const bool finished = pressedClose && (card_.kind == CardKind::Interstitial || card_.finished);
  if (GameObject* g = card_.root.get()) {
    g->SetActive(false);
    Destroy(g);
  }
  // The handler is taken out and the card cleared before anything is posted, so a handler that
  // shows another card finds none in the way.
  auto onClose = std::move(card_.onClose);
  card_ = {};
  Engine::Get().SetCovered(false);
  AudioListener::pause = false;
  if (onClose) Post([onClose, finished] { onClose(finished); });
}

void Service::UpdateCard(Ticks now) {
  if (card_.kind == CardKind::None) return;
  if (!card_.root) {  // destroyed from outside (an engine restart): nothing covers the app any more
    card_ = {};
    Engine::Get().SetCovered(false);
    AudioListener::pause = false;
    return;
  }
  const double elapsed = Time::ToSeconds(now - card_.shownAt);
  if (card_.kind == CardKind::Interstitial) {
    // Works out the button's state anew each frame, so Close becomes pressable in the first frame
    // at least 3 seconds after the show.
    if (Button* b = card_.close.get()) b->interactable = elapsed >= kCloseDelay;
    return;
  }
  const double len = card_.length;
  if (Image* bar = card_.bar.get()) bar->fillAmount = static_cast<float>(std::min(1.0, elapsed / len));
  // Rounded up, so 0.8 seconds left still reads 1 and 0 appears only at the end. The small
  // subtraction absorbs rounding error: 10.0000000005 reads 10, not 11.
  const int left = std::max(0, static_cast<int>(std::ceil(len - elapsed - 1e-9)));
  // The text is composed only when the whole number changes, about once a second rather than each
  // frame.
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
  // Happens once per video. The flag is what lets CloseCard report the video as finished, and from
  // here Close is the way out instead of Skip.
  if (!card_.finished && elapsed >= len) {
    card_.finished = true;
    if (Button* s = card_.skip.get()) s->gameObject()->SetActive(false);
    if (Button* c = card_.close.get()) c->gameObject()->SetActive(true);
  }
}

bool Service::InterstitialCapped() const {
  // A gap of 0 lifts the whole pace, including the wait for the first race to end.
  if (settings.interstitialGap <= 0) return false;
  if (!raceEnded_) return true;
  // The first interstitial needs only a finished race. After one shown at second 100 with a gap of
  // 180, the next is possible from second 280.
  return interstitialShown_ &&
         Engine::Get().unscaledTicks() - lastInterstitial_ < Time::FromSeconds(settings.interstitialGap);
}

std::string Service::cardShowing() const {
  return card_.kind == CardKind::Video ? "video" : card_.kind == CardKind::Interstitial ? "interstitial" : "";
}

// ---- Reachability and the ping's answering port ----

// Read once per run from the setting, else from the machine's interfaces.
NetworkReachability Service::DetectReachability() const {
  // Negative means detect; other values were already limited by the settings' check to the
  // enumeration's own.
  if (settings.reachability >= 0) return static_cast<NetworkReachability>(settings.reachability);
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool any = false;
  // One interface that is up, is not the loopback and has an IPv4 or IPv6 address is enough.
  // ifa_addr may be null for an interface without an address, so it is tested before it is read.
  for (ifaddrs* i = list; i && !any; i = i->ifa_next)
    any = i->ifa_addr && (i->ifa_flags & IFF_UP) && !(i->ifa_flags & IFF_LOOPBACK) &&
          (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
  freeifaddrs(list);
  return any ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

// port_ is 0 when the socket could not be opened or the worker has stopped; a fixed port is then
// given instead.
std::string Service::PingAddress() const { return port_ > 0 ? "127.0.0.1:" + std::to_string(port_) : "127.0.0.1:9"; }

void Service::StartWorker() {
  if (worker_.joinable()) return;
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // Bound to the loopback address, so only this machine can connect. The port is left at 0, which
  // makes the system choose a free one; getsockname then reads it back.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listenFd_, 16) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    // A failure here costs only the answering port: the worker still starts and serves tasks.
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    port_ = 0;
  } else {
    port_ = ntohs(a.sin_port);
  }
  // Lets other threads break the worker's poll, which otherwise waits without a time limit.
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return;
  {
    // Set before the thread exists, so the loop's first look at running_ does not end it.
    std::lock_guard<std::mutex> l(mutex_);
    running_ = true;
    posted_ = finished_ = 0;
  }
  worker_ = std::thread([this] { WorkerLoop(); });
}

void Service::StopWorker() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> l(mutex_);
    // Changed before the wake-up, so the worker sees it when poll returns.
    running_ = false;
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t w = write(wakeFd_, &one, sizeof one);
  // The worker uses both descriptors until it ends, so they may be closed only after the join.
  // Tasks it had not taken up are then dropped.
  worker_.join();
  close(wakeFd_);
  wakeFd_ = -1;
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
  port_ = 0;
  tasks_.clear();
}

void Service::WorkerLoop() {
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
  // Without a listening socket, poll watches the wake-up descriptor alone.
  const nfds_t n = listenFd_ >= 0 ? 2 : 1;
  for (;;) {
    // A signal that interrupts poll is no error, and the loop simply carries on.
    if (poll(fds, n, -1) < 0 && errno != EINTR) break;
    if (n > 1 && (fds[1].revents & POLLIN)) {
      // The ping measured the connection's set-up; the answer needs nothing more.
      int c = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) close(c);
    }
    if (fds[0].revents & POLLIN) {
      // Reading sets the counter back to zero; without it poll would return at once each time.
      // Several wake-ups may merge into one, which is why the whole queue is taken below.
      uint64_t v;
      [[maybe_unused]] ssize_t r = read(wakeFd_, &v, sizeof v);
    }
    std::deque<std::function<void()>> run;
    {
      std::lock_guard<std::mutex> l(mutex_);
      // Leaving the loop here also releases the lock, so it can be taken again after the loop.
      if (!running_) break;
      run.swap(tasks_);
    }
    for (auto& f : run) {
      // Runs without the lock, so other threads can queue tasks meanwhile. It is counted only
      // afterwards, since the count is what releases the waiting caller.
      f();
      std::lock_guard<std::mutex> l(mutex_);
      ++finished_;
      doneCv_.notify_all();
    }
  }
  std::lock_guard<std::mutex> l(mutex_);
  // Wakes callers whose tasks will not run any more; they see running_ false and return.
  doneCv_.notify_all();
}

}  // namespace local_ads

using local_ads::S;

void HouseAds::Register(HouseAd ad) {
  auto& list = local_ads::Registered();
  for (size_t i = 0; i < list.ads.size(); ++i)
    if (list.ads[i].textKey == ad.textKey) {
      // Replaced in place, so the ad keeps its turn and its index. The cached picture is let go,
      // which makes HousePicture draw the new one.
      list.ads[i] = std::move(ad);
      if (i < list.pictures.size()) list.pictures[i].reset();
      return;
    }
  list.ads.push_back(std::move(ad));
}

// Skipping passes false, so a rewarded video gives no reward.
void HouseAdCard::Skip() { S().CloseCard(false); }
void HouseAdCard::Close() { S().CloseCard(true); }

NetworkReachability AdPlatform::internetReachability() { return S().Reachability(); }
void AdPlatform::NoteRaceEnded() { S().RaceEnded(); }
std::string AdPlatform::pingTarget() {
  // An address from the settings takes precedence over the local service's own port.
  return S().settings.pingTarget.empty() ? S().PingAddress() : S().settings.pingTarget;
}

std::string LocalAdService::cardShowing() { return S().cardShowing(); }
bool LocalAdService::bannerVisible() { return local_ads::AnyBannerVisible(); }
bool LocalAdService::bannerRect(float& x, float& y, float& w, float& h) {
  return local_ads::FirstBannerRect(x, y, w, h);
}
std::string LocalAdService::pingAddress() { return S().PingAddress(); }
int LocalAdService::loadsRequested(const std::string& network) {
  // Looked up with find, so asking about a network does not add an entry for it; one without loads
  // in this run gives 0.
  auto it = S().loads.find(network);
  return it == S().loads.end() ? 0 : it->second;
}

}  // namespace wl
