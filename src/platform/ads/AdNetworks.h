// The seams to the three advertising networks, the remote settings service, the device's
// internet reachability and the connectivity ping. The game's ad components talk only to these
// interfaces; a phone build binds the real SDKs behind them, the desktop build the local ad service
// (LocalAdService.h), which shows the game's own house ads and sends nothing anywhere.
//
// Threads: everything is called on the main thread. Events arrive on the main thread, except the
// native ad loader's loaded event, which arrives on the network's own thread (as the real SDK
// delivers it): its handler may only store what it gets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wl {

class GameObject;
class Texture;

// Placement and size of the AdMob banner, as the ad identifiers component holds them.
enum class BannerPosition {
  Bottom = 0,
  Top = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6
};
enum class BannerSize {
  Banner = 0,
  SmartBanner = 1,
  MediumRectangle = 2,
  IABBanner = 3,
  Leaderboard = 4,
  Adaptive = 5
};

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2
};

namespace admob {

// The SDK's own position values (numbered differently from BannerPosition).
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// A banner size in density-independent pixels; a full-width size spans the screen.
struct AdSize {
  int width = 320;
  int height = 50;
  bool fullWidth = false;
  static AdSize Banner() { return {320, 50, false}; }
  static AdSize SmartBanner() { return {0, 50, true}; }
  static AdSize MediumRectangle() { return {300, 250, false}; }
  static AdSize IABBanner() { return {468, 60, false}; }
  static AdSize Leaderboard() { return {728, 90, false}; }
};

struct AdRequest {
  std::vector<std::string> testDevices;
};

struct Reward {
  std::string type;
  double amount = 0;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  std::function<void()> OnAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  std::function<void()> OnAdOpening;
  std::function<void()> OnAdClosed;
  std::function<void()> OnAdLeavingApplication;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Hide() = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  std::function<void()> OnAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  std::function<void()> OnAdOpening;
  std::function<void()> OnAdClosed;
  std::function<void()> OnAdLeavingApplication;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  std::function<void()> OnAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  std::function<void()> OnAdOpening;
  std::function<void(const std::string& message)> OnAdFailedToShow;
  std::function<void(const Reward& reward)> OnUserEarnedReward;
  std::function<void()> OnAdClosed;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

// A loaded native ad's assets. Textures belong to the network and live until Destroy.
class NativeAd {
 public:
  virtual ~NativeAd() = default;
  virtual std::string GetHeadlineText() const = 0;
  virtual std::string GetBodyText() const = 0;
  virtual std::string GetCallToActionText() const = 0;
  virtual std::vector<Texture*> GetImageTextures() const = 0;
  virtual Texture* GetAdChoicesLogoTexture() const = 0;
  // The object whose clicks open the ad's call to action. False when it cannot be registered.
  virtual bool RegisterCallToActionGameObject(GameObject* go) = 0;
  virtual void Destroy() = 0;
};

class AdLoader {
 public:
  virtual ~AdLoader() = default;
  // Called on the network's own thread.
  std::function<void(std::shared_ptr<NativeAd> ad)> OnUnifiedNativeAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  virtual void LoadAd(const AdRequest& request) = 0;
};

class Network {
 public:
  virtual ~Network() = default;
  virtual void Initialize(const std::string& appId) = 0;
  // Pauses the app while a full-screen ad shows (a setting of one phone system only).
  virtual void SetPauseDuringFullScreenAds(bool pause) = 0;
  // Physical pixels per density-independent pixel.
  virtual float DeviceScale() const = 0;
  virtual AdSize AnchoredAdaptiveBannerAdSizeWithWidth(int widthDp) const = 0;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& unitId) = 0;
  virtual std::shared_ptr<AdLoader> CreateNativeLoader(const std::string& unitId) = 0;
};

}  // namespace admob

namespace vidnet {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

class Network {
 public:
  virtual ~Network() = default;
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  // Placement "" is the default placement.
  virtual bool IsReady(const std::string& placement = "") = 0;
  virtual void Show(const std::string& placement = "", std::function<void(ShowResult)> onFinish = {}) = 0;
};

}  // namespace vidnet

namespace applovin {

// Events reach the listener object, found by its name, as one text each through its operation
// "onAppLovinEventReceived".
class Network {
 public:
  virtual ~Network() = default;
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void InitializeSdk() = 0;
  // Names the object that receives the events (looked up when each event is delivered).
  virtual void SetEventListener(const std::string& objectName) = 0;
  virtual bool HasPreloadedInterstitial() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void PreloadInterstitial() = 0;
  virtual bool IsIncentInterstitialReady() = 0;
  virtual void ShowRewardedInterstitial() = 0;
  virtual void LoadRewardedInterstitial() = 0;
};

}  // namespace applovin

// Key-value settings fetched from the app's backend; a read gives the default when the key is
// absent or nothing was fetched.
class RemoteSettings {
 public:
  virtual ~RemoteSettings() = default;
  // Reads the settings source again (the identifiers component does so each time it is created).
  virtual void Refresh() = 0;
  virtual int GetInt(const std::string& key, int defaultValue) = 0;
  virtual bool GetBool(const std::string& key, bool defaultValue) = 0;
};

// The round-trip time to an address ("host:port"), measured without blocking.
class Ping {
 public:
  virtual ~Ping() = default;
  virtual bool isDone() = 0;
  // Milliseconds of the round trip; -1 until done, or when no answer came.
  virtual int time() const = 0;
  virtual const std::string& ip() const = 0;
};

// Where the game finds the platform's ad components. The local ad service is installed by default.
struct AdPlatform {
  static admob::Network& AdMob();
  static vidnet::Network& VideoAds();
  static applovin::Network& AppLovin();
  static RemoteSettings& Remote();
  static NetworkReachability internetReachability();
  // The connectivity probe's address ("host:port").
  static std::string pingTarget();
  static std::unique_ptr<Ping> StartPing(const std::string& address);
  // The game tells the ad layer that the player has come to the end of a race. The local service
  // fills no interstitial before the first of a run (see the adInterstitialGapSeconds setting).
  static void NoteRaceEnded();
};

}  // namespace wl
