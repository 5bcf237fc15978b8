/*
 * Turns the textual ad settings into typed, range-checked values. One function holds the rule for
 * each key and serves two paths: CheckAdSetting runs it without a destination, just for the
 * verdict and the message, and AdSettings::Current runs it with one to fill the struct. Both go by
 * the same key table, so a new key needs an entry there as well as a branch in Apply.
 */
#include "platform/ads/AdSettings.h"

#include <arpa/inet.h>

#include <charconv>
#include <cmath>

#include "platform/ads/AdNetworks.h"
#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"

namespace wl {

namespace {

// The whole text must be one number: trailing text such as "5s" leaves p short of e and is
// refused, and isfinite turns away "inf" and "nan", which from_chars accepts. `out` may already
// hold a refused value when this returns false.
bool Number(const std::string& v, double lo, double hi, bool loOpen, double& out) {
  const char* b = v.data();
  const char* e = b + v.size();
  auto [p, ec] = std::from_chars(b, e, out);
  if (ec != std::errc() || p != e || !std::isfinite(out)) return false;
  // An open lower bound shuts out the bound itself: "0" is refused for adVideoSeconds, whose value
  // later divides the elapsed time, but passes for adLatency.
  return (loOpen ? out > lo : out >= lo) && out <= hi;
}

bool Flag(const std::string& v, bool& out) {
  if (v == "0" || v == "1") return out = v == "1", true;
  return false;
}

// An unknown word gives -2 because -1 already means "detect" in the reachability field.
int Reach(const std::string& v) {
  if (v == "none") return static_cast<int>(NetworkReachability::NotReachable);
  if (v == "carrier") return static_cast<int>(NetworkReachability::ReachableViaCarrierDataNetwork);
  if (v == "local") return static_cast<int>(NetworkReachability::ReachableViaLocalAreaNetwork);
  return -2;
}

// One key: checks and, when `into` is given, stores.
bool Apply(std::string_view key, const std::string& v, AdSettings* into, std::string& error) {
  // Without a destination the same assignments land here and are dropped, so checking and storing
  // cannot drift apart.
  AdSettings scratch;
  AdSettings& s = into ? *into : scratch;
  auto fail = [&](const char* what) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely about a chain of string additions.
    error.assign(1, '\'');
    error.append(key).append("' ").append(what).append(", got \"").append(ShownValue(v)).append(1, '"');
    return false;
  };
  if (key == "adFill.admob") return Flag(v, s.fillAdMob) || fail("must be \"1\" (fills) or \"0\" (never fills)");
  if (key == "adFill.vidnet") return Flag(v, s.fillVidnet) || fail("must be \"1\" (fills) or \"0\" (never fills)");
  if (key == "adFill.applovin") return Flag(v, s.fillAppLovin) || fail("must be \"1\" (fills) or \"0\" (never fills)");
  if (key == "adShowFails") return Flag(v, s.showFails) || fail("must be \"1\" (every show fails) or \"0\"");
  if (key == "adLatency")
    return Number(v, 0, 600, false, s.latency) || fail("must be a number of seconds from 0 to 600");
  if (key == "adVideoSeconds")
    return Number(v, 0, 3600, true, s.videoSeconds) || fail("must be a number of seconds above 0, at most 3600");
  if (key == "adInterstitialGapSeconds")
    return Number(v, 0, 86400, false, s.interstitialGap) || fail("must be a number of seconds from 0 to 86400");
  if (key == "reachability") {
    int r = Reach(v);
    if (r < -1) return fail("must be \"none\", \"carrier\" or \"local\"");
    return s.reachability = r, true;
  }
  if (key == "pingTarget") {
    std::string host;
    int port = 0;
    if (!ParseHostPort(v, host, port))
      return fail("must be host:port with a numeric address (or localhost) and a port of 1 to 65535");
    return s.pingTarget = v, true;
  }
  if (key == "remoteSettings") {
    if (v.empty()) return fail("must be a file or an http address");
    const auto scheme = v.find("://");
    if (scheme != std::string::npos && v.compare(0, 7, "http://") != 0 && v.compare(0, 8, "https://") != 0)
      return fail("must be a file or an http(s) address");
    return s.remoteSettings = v, true;
  }
  return true;
}

constexpr const char* kKeys[] = {"adFill.admob", "adFill.vidnet",  "adFill.applovin",          "adLatency",
                                 "adShowFails",  "adVideoSeconds", "adInterstitialGapSeconds", "reachability",
                                 "pingTarget",   "remoteSettings"};

}  // namespace

bool IsAdSettingKey(std::string_view key) {
  for (const char* k : kKeys)
    if (key == k) return true;
  return false;
}

bool CheckAdSetting(std::string_view key, const std::string& value, std::string& error) {
  if (!IsAdSettingKey(key)) return true;
  return Apply(key, value, nullptr, error);
}

AdSettings AdSettings::Current() {
  AdSettings s;
  for (const char* k : kKeys) {
    // The odd fallback tells a key that is not set from one set to an empty text, which still goes
    // through Apply.
    const std::string v = Application::Setting(k, "\x01");
    if (v == "\x01") continue;
    // Work on a copy, since Number writes before it checks the range: "900" for adLatency puts 900
    // in `tried`, and `s` keeps 0.5.
    AdSettings tried = s;
    std::string error;
    if (Apply(k, v, &tried, error)) s = tried;
  }
  return s;
}

// `port` is written only on success, but `host` may be changed even when the result is false.
bool ParseHostPort(const std::string& text, std::string& host, int& port) {
  std::string portText;
  // The brackets keep an IPv6 address's own colons apart from the port's: "[::1]:80" has its
  // bracket at 4, so the host is "::1" and the port text starts at 6.
  if (!text.empty() && text[0] == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
    host = text.substr(1, close - 1);
    portText = text.substr(close + 2);
    in6_addr a6{};
    if (inet_pton(AF_INET6, host.c_str(), &a6) != 1) return false;
  } else {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    in_addr a4{};
    if (host != "localhost" && inet_pton(AF_INET, host.c_str(), &a4) != 1) return false;
  }
  // Five digits are enough for 65535, so a longer text is refused before it is parsed.
  if (portText.empty() || portText.size() > 5) return false;
  int p = 0;
  auto [e, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), p);
  if (ec != std::errc() || e != portText.data() + portText.size() || p < 1 || p > 65535) return false;
  port = p;
  return true;
}

}  // namespace wl
