/*
 * Keeps a cross-promotion catalogue and its icons as files under the persistent data path and
 * refreshes them from a server. Start shows a readable cached catalogue, or asks the server if
 * there is none and the run has made no check yet. A download passes through parseResponse and
 * applyDownloaded, which saves it, makes it _currentDesc and runs updateUI. ensureIcon serves
 * icons by list position, from file or through downloadImage, and iconTexture turns the files into
 * textures shared for the run.
 */
#include "game/promo/PromoHandler.h"

#include <sys/stat.h>

#include <climits>
#include <map>

#include "game/audio/SoundManager.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/net/CacheFile.h"
#include "platform/net/Http.h"
#include "platform/net/ImageCheck.h"

namespace wl {

WL_REGISTER(PromoHandler) {
  WL_FIELD(logOn);
  WL_FIELD(configFileUrl);
  WL_METHOD(checkForUpdates);
}

namespace {

// Icon pictures by file, for the run: one texture per file, refilled in place when the file
// changes, so showing the menu again costs no memory.
struct CachedIcon {
  Ref<Texture> texture;
  struct timespec mtime {};
  off_t size = -1;
  ino_t inode = 0;
  bool ok = false;
};
std::map<std::string, CachedIcon>& Icons() {
  static std::map<std::string, CachedIcon> icons;
  return icons;
}

}  // namespace

void PromoHandler::info(const std::string& text) const {
  if (logOn) Debug::Log(logPrefix() + text);
}
void PromoHandler::error(const std::string& text) const { Debug::LogError(logPrefix() + text); }

std::string PromoHandler::catalogueUrl() const {
  // This default tells an absent setting from an empty one: absent falls back to configFileUrl,
  // while an empty setting is returned as it is and turns the download off.
  static const std::string kUnset = "\x01";
  const std::string s = Application::Setting("crossPromoUrl", kUnset);
  return s == kUnset ? configFileUrl : s;
}

std::string PromoHandler::descriptorPath() const { return Application::persistentDataPath() + "/" + descriptorFile(); }

// Named by place in the list, not by app id, so after a catalogue change the same file can hold
// another app's picture; ensureIcon's `force` deals with that.
std::string PromoHandler::iconPath(int index) const {
  return Application::persistentDataPath() + "/" + iconPrefix() + std::to_string(index) + ".png";
}

void PromoHandler::Start() {
  beforeCache();
  const std::string path = descriptorPath();
  if (CacheFile::Exists(path)) {
    if (loadConfig()) {
      StartCoroutine(updateUI(false));
    } else {
      // A cached catalogue that cannot be read would otherwise block every later run: keep it
      // for a look, out of the way, and fetch a fresh one now.
      std::string err;
      const std::string moved = CacheFile::MoveAside(path, err);
      if (moved.empty())
        error("the cached catalogue cannot be read and cannot be moved aside (" + err + ")");
      else
        Debug::LogWarning(logPrefix() + std::string("the cached catalogue cannot be read; moved aside to ") + moved);
      if (!updatesChecked()) checkForUpdates();
    }
  } else if (!updatesChecked()) {
    // At most one server check a run: a first download that failed is not retried each time
    // the menu comes back.
    checkForUpdates();
  }
  info("data path: " + path);
}

// The flag is set before the request starts, so a failed download counts as the run's check too.
// The flag is not tested here; Start does that before calling.
void PromoHandler::checkForUpdates() {
  updatesChecked() = true;
  StartCoroutine(DownloadJsonDescriptor());
}

Routine PromoHandler::DownloadJsonDescriptor() {
  const std::string url = catalogueUrl();
  if (url.empty()) {
    // The shipped default: nothing is sent anywhere.
    Debug::Log(logPrefix() + std::string("no catalogue address is set"));
    co_return;
  }
  auto req = HttpRequest::Get(url, HttpLimits::Catalogue());
  while (!req->done()) co_await NextFrame{};
  if (!req->error().empty()) {
    error("WWW error: " + req->error());
    co_return;
  }
  info("Descriptor downloaded");
  std::string body = req->body();
  req.reset();
  co_await applyDownloaded(std::move(body));
}

std::unique_ptr<CrossPromoDescriptor> PromoHandler::parseResponse(const std::string& json) {
  auto d = newDescriptor();
  std::string why;
  bool truncated = false;
  if (!promo::ParseCatalogue(json, *d, why, truncated)) {
    error("Json parse error");
    Debug::LogWarning(logPrefix() + std::string("catalogue refused: ") + why);
    return nullptr;
  }
  if (truncated)
    Debug::LogWarning(logPrefix() + std::string("the catalogue lists more than ") + std::to_string(promo::kMaxApps) +
                      " apps; the rest are ignored");
  return d;
}

bool PromoHandler::loadConfig() {
  std::string text, err;
  // Cleared first, so after a failed read no older descriptor stays in use and applyDownloaded
  // accepts whatever version arrives.
  _currentDesc.reset();
  if (!CacheFile::Read(descriptorPath(), promo::kMaxCatalogueBytes, text, err)) {
    error("cannot read the cached catalogue: " + err);
    return false;
  }
  _currentDesc = parseResponse(text);
  return _currentDesc != nullptr;
}

// Replaces a loaded catalogue only with a newer one. With version 3 and five apps cached, a
// version 4 listing three removes icons 3 and 4 and has updateUI replace the rest; another version
// 3 is dropped.
Routine PromoHandler::applyDownloaded(std::string responseJson) {
  std::unique_ptr<CrossPromoDescriptor> desc = parseResponse(responseJson);
  if (!desc) {
    error("Error parsing downloaded descriptor file");
    co_return;
  }
  bool replace = false;
  const std::string path = descriptorPath();
  if (CacheFile::Exists(path)) {
    const int currentVersion = _currentDesc ? _currentDesc->Version : INT_MIN;
    if (_currentDesc && desc->Version <= currentVersion) {
      info("Downloaded version is not new.");
      co_return;
    }
    // Icons past the new list's end belong to apps no longer listed.
    const int oldCount = _currentDesc ? _currentDesc->AppsCount : 0;
    for (int i = desc->AppsCount; i < oldCount; ++i) {
      std::string err;
      if (CacheFile::Exists(iconPath(i)) && !CacheFile::Remove(iconPath(i), err))
        error("cannot remove icon " + std::to_string(i) + ": " + err);
    }
    replace = true;
  } else {
    info("First time file load");
  }
  std::string err;
  // The response is saved as received, so loadConfig puts it through the same checks next time. A
  // failed save is only logged: the new list still serves this run.
  if (!CacheFile::Write(path, responseJson, err)) error("cannot save the catalogue (" + err + ")");
  // Must come before updateUI, since downloadImage takes its addresses from _currentDesc.
  _currentDesc = std::move(desc);
  co_await updateUI(replace);
}

Routine PromoHandler::downloadImage(int index, bool* result) {
  *result = false;
  if (!_currentDesc || index < 0 || index >= static_cast<int>(_currentDesc->Items.size())) co_return;
  auto req = HttpRequest::Get(_currentDesc->Items[static_cast<size_t>(index)].IconUrl, HttpLimits::Icon());
  while (!req->done()) co_await NextFrame{};
  if (!req->error().empty()) {
    error("WWW error: " + req->error());
    co_return;
  }
  std::string why;
  // A trial decode with no target texture: only bytes that pass as a picture within the size limit
  // reach the cache file.
  if (!DecodeImage(req->body(), promo::kMaxIconSide, promo::kKeptIconSide, nullptr, why)) {
    error("WWW error: icon " + std::to_string(index) + " is " + why);
    co_return;
  }
  std::string err;
  if (!CacheFile::Write(iconPath(index), req->body(), err)) {
    error("cannot save icon " + std::to_string(index) + " (" + err + ")");
    co_return;
  }
  *result = true;
}

// Sets `ready` once the icon file is in place; with `decode` the file must also give a texture.
// `force` fetches anew even when a file exists.
Routine PromoHandler::ensureIcon(int index, bool force, bool decode, bool* ready) {
  *ready = false;
  if (!force && CacheFile::Exists(iconPath(index))) {
    if (!decode || iconTexture(index)) {
      *ready = true;
      co_return;
    }
    // A cached icon that no longer decodes is fetched again like a missing one.
  }
  RoutineWithData download(this, [this, index](bool* out) { return downloadImage(index, out); });
  co_await download.Wait();
  if (!download.result || (decode && !iconTexture(index))) {
    // A refetch that failed leaves no icon: the file left there is the picture of the app that
    // held this place in the older catalogue, and it must not show under the new app's name.
    std::string err;
    if (force && CacheFile::Exists(iconPath(index)) && !CacheFile::Remove(iconPath(index), err))
      error("cannot remove icon " + std::to_string(index) + ": " + err);
    error("Failded to load image");
    co_return;
  }
  *ready = true;
}

// Decodes only if the file's size, inode or modification time changed since the last look. A
// changed picture goes into the existing texture, so whatever already shows it keeps a valid
// pointer.
Texture* PromoHandler::iconTexture(int index) {
  const std::string path = iconPath(index);
  CachedIcon& c = Icons()[path];
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    c.ok = false;
    // No real file has this size, so a file that comes back is decoded afresh even if its other
    // stamps match.
    c.size = -1;
    return nullptr;
  }
  const bool same = c.texture && c.size == st.st_size && c.inode == st.st_ino && c.mtime.tv_sec == st.st_mtim.tv_sec &&
                    c.mtime.tv_nsec == st.st_mtim.tv_nsec;
  if (same) return c.ok ? c.texture.get() : nullptr;
  // The stamp is stored and ok cleared before the read, so a picture that fails to decode is
  // remembered: later calls return null without decoding or logging again until the file changes.
  c.size = st.st_size;
  c.inode = st.st_ino;
  c.mtime = st.st_mtim;
  c.ok = false;
  std::string bytes, err;
  if (!CacheFile::Read(path, 512 * 1024, bytes, err)) {
    error("cannot read icon " + std::to_string(index) + ": " + err);
    return nullptr;
  }
  Texture* t = c.texture.get();
  if (!t) {
    auto fresh = std::make_unique<Texture>();
    fresh->SetName(path);
    t = static_cast<Texture*>(AssetRegistry::Adopt(std::move(fresh)));
    c.texture = t;
  }
  if (!DecodeImage(bytes, promo::kMaxIconSide, promo::kKeptIconSide, t, err)) {
    error("icon " + std::to_string(index) + " is " + err);
    return nullptr;
  }
  c.ok = true;
  return t;
}

// The address is built when the action is made and the handler is not captured, so the action can
// outlive it. The sound manager is looked up at each click and may be absent.
std::function<void()> PromoHandler::getBtnAction(const std::string& id) {
  return [url = promo::StorePageFor(id)] {
    if (SoundManager* s = SoundManager::instance.get()) s->PlayOneShotClip(s->buttonClickClip);
    Application::OpenURL(url);
  };
}

}  // namespace wl
