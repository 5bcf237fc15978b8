// The stand-in for the remote settings: a JSON object read from a file or a (loopback) address
// named by the `remoteSettings` setting, once per Refresh; anything unreadable leaves the defaults.
#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/ads/internal/LocalAds.h"
#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"
#include "platform/net/Http.h"

namespace wl::local_ads {

namespace {

class LocalRemoteSettings final : public RemoteSettings {
 public:
  void Refresh() override {
    remote_ = nlohmann::json::object();
    const std::string& src = S().settings.remoteSettings;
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

  void Reset() { remote_ = nlohmann::json::object(); }

 private:
  nlohmann::json remote_ = nlohmann::json::object();
};

LocalRemoteSettings& Net() {
  static LocalRemoteSettings* n = new LocalRemoteSettings;
  return *n;
}

}  // namespace

void ResetRemoteSettings() { Net().Reset(); }

}  // namespace wl::local_ads

namespace wl {
RemoteSettings& AdPlatform::Remote() { return local_ads::Net(); }
}  // namespace wl
