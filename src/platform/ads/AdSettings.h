// The settings (--config) that make the local ad service behave as a network would: fills, load
// latency, failing shows, video length, the interstitials' pace, reachability, the ping's address and the remote
// settings' source. Each value is checked when the settings are read; a malformed one is refused with a message naming
// its key.
#pragma once

#include <string>
#include <string_view>

namespace wl {

struct AdSettings {
  bool fillAdMob = true, fillVidnet = true, fillAppLovin = true;
  double latency = 0.5;      // seconds of play until a load completes
  bool showFails = false;    // every show reports failure
  double videoSeconds = 15;  // length of a rewarded video
  // Seconds of play between two interstitials, the first only after a race has ended; 0: every
  // request fills from the start.
  double interstitialGap = 180;
  int reachability = -1;       // -1: detected from the machine's interfaces; else NetworkReachability
  std::string pingTarget;      // "host:port"; empty: the local service's own loopback port
  std::string remoteSettings;  // a file or an http(s) address; empty: none

  // The current settings (Application::Setting); a malformed value (never let through by the
  // settings file's check) keeps its default.
  static AdSettings Current();
};

// Whether `key` is one of the ad settings. For one, false with the reason when `value` is malformed.
bool IsAdSettingKey(std::string_view key);
bool CheckAdSetting(std::string_view key, const std::string& value, std::string& error);

// Splits "host:port" ("[v6]:port" for IPv6) with a numeric address or "localhost".
bool ParseHostPort(const std::string& text, std::string& host, int& port);

}  // namespace wl
