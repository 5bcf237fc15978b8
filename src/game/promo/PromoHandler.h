// What the three cross-promotion handlers share: the cache first, the server at most once a run,
// a downloaded catalogue taken only when its version is higher, icons fetched one at a time in
// index order. The subclasses differ in their names on disk and in the log, and in what they show.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/promo/Catalogue.h"
#include "game/promo/RoutineWithData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Texture.h"

namespace wl {

class PromoHandler : public Behaviour {
 public:
  WL_COMPONENT(PromoHandler, Behaviour)
  bool logOn = false;         // the informational log lines
  std::string configFileUrl;  // the catalogue's address; the "crossPromoUrl" setting overrides it

  // Each handler's RoutineWithData, as the handlers name it.
  using RoutineWithData = promo::RoutineWithData<bool>;

  std::unique_ptr<CrossPromoDescriptor> _currentDesc;

  void Start() override;
  void checkForUpdates();
  Routine DownloadJsonDescriptor();
  bool loadConfig();
  std::unique_ptr<CrossPromoDescriptor> parseResponse(const std::string& json);
  virtual Routine updateUI(bool forceReplace) = 0;
  // Fetches icon `index` and leaves whether it is now cached in *result.
  Routine downloadImage(int index, bool* result);
  std::function<void()> getBtnAction(const std::string& id);

  // The address used: the setting when it is given (even empty), else the scene's.
  std::string catalogueUrl() const;
  std::string descriptorPath() const;
  std::string iconPath(int index) const;
  // The picture of cached icon `index`, read again when the file changed; null when it is
  // missing or does not decode (logged).
  Texture* iconTexture(int index);

  // Per class, for the run: the server check has been started.
  virtual bool& updatesChecked() const = 0;
  virtual const char* logPrefix() const = 0;
  virtual const char* iconPrefix() const = 0;
  virtual const char* descriptorFile() const = 0;

 protected:
  // The apply routine with a downloaded catalogue (updateNativeAds / updateMoreAppsPage).
  Routine applyDownloaded(std::string responseJson);
  virtual std::unique_ptr<CrossPromoDescriptor> newDescriptor() const = 0;
  // Runs before the cache is looked at (the list page's built-in entries).
  virtual void beforeCache() {}
  // Downloads icon `index` when forced or missing (or, with `decode`, when the cached file does
  // not decode); *ready tells whether it is cached now.
  Routine ensureIcon(int index, bool force, bool decode, bool* ready);
  void info(const std::string& text) const;
  void error(const std::string& text) const;
};

}  // namespace wl
