// The stand-in for AppLovin: a preloaded interstitial and a rewarded interstitial, whose events
// reach the listener object by name as text ("LOADEDINTER", "HIDDENINTER", ...).
#include "platform/ads/internal/LocalAds.h"

namespace wl::local_ads {

namespace {

// Each of the two ads goes from None to Loading to Ready, and back to None when shown. Nothing
// loads by itself, so the game must ask again after each showing.
class LocalAppLovin final : public applovin::Network {
 public:
  void SetSdkKey(const std::string& key) override { key_ = key; }
  void InitializeSdk() override { init_ = !key_.empty(); }
  void SetEventListener(const std::string& objectName) override { listener_ = objectName; }
  // A loaded interstitial held back by the cap stays Ready, so it can show later without another
  // load.
  bool HasPreloadedInterstitial() override { return init_ && inter_ == State::Ready && !S().InterstitialCapped(); }
  bool IsIncentInterstitialReady() override { return init_ && incent_ == State::Ready; }
  void PreloadInterstitial() override { Load(inter_, "LOADEDINTER"); }
  void LoadRewardedInterstitial() override { Load(incent_, "LOADEDREWARDED"); }
  void ShowInterstitial() override {
    if (!HasPreloadedInterstitial()) return;
    // The ad is used up before the outcome is known, so a failed show needs a new load too.
    inter_ = State::None;
    if (S().settings.showFails) return Event("DISPLAYFAILEDINTER");
    Event("DISPLAYEDINTER");
    S().ShowCard(CardKind::Interstitial, [this](bool) { Event("HIDDENINTER"); });
  }
  void ShowRewardedInterstitial() override {
    if (!IsIncentInterstitialReady()) return;
    incent_ = State::None;
    if (S().settings.showFails) return Event("DISPLAYFAILEDINTER");
    Event("DISPLAYEDINTER");
    Event("VIDEOBEGAN");
    // A full viewing sends VIDEOSTOPPED, REWARDAPPROVEDINFO, HIDDENINTER; a skipped one leaves out
    // the middle event.
    S().ShowCard(CardKind::Video, [this](bool finished) {
      Event("VIDEOSTOPPED");
      if (finished) Event("REWARDAPPROVEDINFO|1|coins");
      Event("HIDDENINTER");
    });
  }

  // key_ is kept, so after an engine restart InitializeSdk works without the key being set again.
  void Reset() {
    init_ = false;
    inter_ = incent_ = State::None;
    listener_.clear();
  }

 private:
  enum class State { None, Loading, Ready };

  void Load(State& state, const char* loadedEvent) {
    if (!init_) return;
    S().CountLoad("applovin");
    state = State::Loading;
    const uint32_t gen = S().generation;
    // Points at inter_ or incent_, which outlive the callback because Net() never deletes its
    // object.
    State* which = &state;
    std::string loaded = loadedEvent;
    S().After(S().settings.latency, [this, which, gen, loaded] {
      // Two requests within one latency schedule two callbacks, but the first to run ends the
      // Loading state and the second returns here, so one event is sent.
      if (gen != S().generation || *which != State::Loading) return;
      if (S().settings.fillAppLovin && !S().Offline()) {
        *which = State::Ready;
        Event(loaded);
      } else {
        *which = State::None;
        Event("LOADFAILED");
      }
    });
  }
  // Events reach the listener object by name, as the plugin's message does.
  void Event(const std::string& ev) {
    // The name is taken now and the object looked up at delivery: changing the listener in between
    // does not redirect this event, and if the object is gone the event is dropped.
    const std::string name = listener_;
    S().Post([name, ev] {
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

  std::string key_, listener_;
  bool init_ = false;
  State inter_ = State::None, incent_ = State::None;
};

LocalAppLovin& Net() {
  static LocalAppLovin* n = new LocalAppLovin;
  return *n;
}

}  // namespace

void ResetAppLovin() { Net().Reset(); }

}  // namespace wl::local_ads

namespace wl {
applovin::Network& AdPlatform::AppLovin() { return local_ads::Net(); }
}  // namespace wl
