/*
 * Keeps AppLovin's ads loaded and reacts to its event strings. Start makes this the live copy,
 * starts the SDK with sdkKey, which must be filled by then, and names this object as the listener.
 * onAppLovinEventReceived then reloads ads, mutes and restores the sound, and passes approved
 * rewards to Data_KVX.
 */
#include "game/ads/Lovin_KVX.h"

#include <charconv>
#include <cmath>

#include "game/ads/Data_KVX.h"
#include "game/progress/PrefKeys.h"
#include "platform/ads/AdNetworks.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"

namespace wl {

std::string Lovin_KVX::sdkKey;

namespace {
Ref<Lovin_KVX> gLive;
}

WL_REGISTER(Lovin_KVX) {
  WL_FIELD(MenuSceneName);
  WL_RUNTIME(count);
  WL_METHOD(onAppLovinEventReceived);
}

void Lovin_KVX::Start() {
  // A copy that arrives with its scene takes over from the older one (copies would pile up).
  if (Lovin_KVX* old = gLive.get(); old && old != this) Destroy(old->gameObject());
  gLive = this;
  DontDestroyOnLoad(gameObject());
  applovin::Network& n = AdPlatform::AppLovin();
  n.SetSdkKey(sdkKey);
  n.InitializeSdk();
  n.LoadRewardedInterstitial();
  n.SetEventListener(gameObject()->name());
  n.PreloadInterstitial();
}

void Lovin_KVX::OnDestroy() {
  // An older copy may end after gLive already names its successor, so only the current holder
  // clears it.
  if (gLive.raw() == this) gLive.reset();
}

// Reads the second of at least three fields split by '|': "X|10|Coins" gives 10. "X|10" has too
// few fields and "X|10a|Coins" leaves text unread, so both return false with amount untouched.
bool Lovin_KVX::ParseRewardText(std::string_view ev, double& amount) {
  std::string_view fields[3];
  size_t n = 0, start = 0;
  for (;;) {
    const size_t bar = ev.find('|', start);
    if (n < 3) fields[n] = ev.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    ++n;
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (n < 3) return false;
  const std::string_view f = fields[1];
  if (f.empty()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  if (ec != std::errc() || end != f.data() + f.size() || !std::isfinite(v)) return false;
  amount = v;
  return true;
}

namespace {
// An ad's end gives the player's own volume back, not full volume.
void RestorePlayersVolume() {
  AudioListener::volume = Mathf::Clamp01(Prefs::GetFloat(PrefKeys::Sound, PrefKeys::SoundDefault));
}
}  // namespace

void Lovin_KVX::onAppLovinEventReceived(std::string ev) {
  if (AdPlatform::internetReachability() == NetworkReachability::NotReachable) return;
  ActiveSceneName = SceneManager::GetActiveScene();
  if (ActiveSceneName && ActiveSceneName->buildIndex() == MenuSceneName) count = 0;
  applovin::Network& n = AdPlatform::AppLovin();
  // Searched for within the string because this event carries further fields; the others are
  // compared whole. The amount only has to parse and is not passed on.
  if (ev.find("REWARDAPPROVEDINFO") != std::string::npos) {
    Prefs::SetString(PrefKeys::RewardedAdNote, "rewarded ad is called");
    double amount = 0;
    if (ParseRewardText(ev, amount)) {
      RestorePlayersVolume();
      Data_KVX::RewardedAdWatched();
      n.LoadRewardedInterstitial();
    }
  }
  if (ev == "DISPLAYEDINTER" || ev == "VIDEOBEGAN") {
    n.PreloadInterstitial();
    AudioListener::volume = 0.0f;
  }
  if (ev == "HIDDENINTER" || ev == "VIDEOSTOPPED") RestorePlayersVolume();
  // Counts 0 to 99 allow 100 reloads; further failures are then ignored until an event handled in
  // the menu scene sets count back to 0.
  if (ev == "LOADFAILED" && count <= 99) {
    ++count;
    n.LoadRewardedInterstitial();
  }
}

}  // namespace wl
