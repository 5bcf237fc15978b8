// Internal to the ads module: the local ad service's core, which every stand-in network's file
// shares. The core keeps the clock of pending loads and the queue of events, shows the full-screen
// cards, runs the worker thread with the ping's answering port, and knows whether the machine is
// online; each network's file (LocalAdMob.cpp, LocalVideoAds.cpp, LocalAppLovin.cpp) keeps that
// network's own state, and LocalRemoteSettings.cpp the remote settings.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/AdNetworks.h"
#include "platform/ads/AdSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace wl {

class Button;
class RectTransform;

namespace local_ads {

constexpr int kBannerOrder = 30000;
constexpr int kCardOrder = 31000;

enum class CardKind { None, Interstitial, Video };

class Service final : public EngineSystem {
 public:
  AdSettings settings;
  bool running = false;     // between EngineStarted and EngineStopping
  uint32_t generation = 0;  // bumped at every engine start; older loads are dropped
  std::map<std::string, int, std::less<>> loads;

  int order() const override { return 110; }  // after the UI system has delivered this frame's presses
  void EngineStarted() override;
  void EngineStopping() override;
  void BeginFrame() override;

  // ---- Scheduling ----
  // f runs on the main thread once `seconds` of unscaled play have passed.
  void After(double seconds, std::function<void()> f);
  // f runs on the main thread when events are next delivered (at the start of a frame), in order.
  void Post(std::function<void()> f);
  // Runs f on the worker thread and waits for it (the delivery stays in its frame).
  void RunOnWorker(std::function<void()> f);
  // Without internet nothing loads, as with a real network.
  bool Offline() const { return Reachability() == NetworkReachability::NotReachable; }
  void CountLoad(const char* network) { ++loads[network]; }

  // ---- Full-screen cards ----
  // onClose(finished) runs on the main thread once the card is gone.
  void ShowCard(CardKind kind, std::function<void(bool finished)> onClose);
  void CloseCard(bool pressedClose);
  std::string cardShowing() const;
  // Interstitials come at a desktop player's pace: none before a race has ended, then one per
  // settings.interstitialGap seconds of play. A network asked while capped has none ready.
  bool InterstitialCapped() const;
  void RaceEnded() { raceEnded_ = true; }

  // ---- Reachability and the ping's answering port ----
  NetworkReachability Reachability() const { return reachability_; }
  std::string PingAddress() const;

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

  void DeliverEvents();
  void UpdateCard(Ticks now);
  NetworkReachability DetectReachability() const;
  void StartWorker();
  void StopWorker();
  void WorkerLoop();

  NetworkReachability reachability_ = NetworkReachability::NotReachable;
  std::vector<Pending> pending_;
  std::vector<std::function<void()>> events_;
  int houseIndex_ = 0;
  int shownTexts_ = 0;  // the text catalogue's generation the banners were written in
  Card card_;
  bool raceEnded_ = false;
  bool interstitialShown_ = false;
  Ticks lastInterstitial_ = 0;  // when the last interstitial card showed

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable doneCv_;
  std::deque<std::function<void()>> tasks_;
  uint64_t posted_ = 0, finished_ = 0;
  bool running_ = false;
  int wakeFd_ = -1, listenFd_ = -1, port_ = 0;
};

// The one service (never destroyed: ads the game keeps in static fields may outlive every other
// static).
Service& S();

// Each network's state starts afresh with the engine; the service calls these at its start.
void ResetVideoAds();
void ResetAppLovin();
void ResetRemoteSettings();

// AdMob's banners: written again in a new language; what the inspection functions see.
void RelabelBanners();
bool AnyBannerVisible();
bool FirstBannerRect(float& x, float& y, float& w, float& h);

// ---- The house ads the game registered (HouseAds.h) ----
// At least 1: with none registered, one blank ad stands in.
int HouseAdCount();
int BannerAd();  // the house ad the banner shows
// A house ad's headline, body or action in the game's language.
std::string HouseText(int index, const char* part);
std::string CardText(const char* key, const char* english);
// "Racing levels: Race", as the language joins an ad's headline and action.
std::string BannerText(int index);
Texture* HousePicture(int index);  // null when the ad has none
void OpenHouseAd(int index);       // runs the ad's call to action, if it has one

// ---- Widgets built in code ----
RectTransform* Place(GameObject* g, Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 pos, Vector2 size);
Text* Label(GameObject* parent, const char* name, const std::string& text, int size, Vector2 aMin, Vector2 aMax,
            Vector2 pos, Vector2 sizeDelta, TextAnchor align);

}  // namespace local_ads
}  // namespace wl
