// The connectivity probe the ad callers share (one per scene): pings the target, waits at most
// `timeOut` seconds of game time (so it stands still while the game is paused), and answers
// ok when the reply came within the budget and in under 120 ms. A request while one runs is dropped.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdNetworks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace wl {

class CheckInternetPing_KVX : public Behaviour {
 public:
  WL_COMPONENT(CheckInternetPing_KVX, Behaviour)
  using Callback = std::function<void(bool ok, Ping* ping)>;
  static Ref<CheckInternetPing_KVX> _instance;
  float timeOut = 1.0f;
  float tempTime = 0;
  bool busy = false;

  void Awake() override;
  void OnDestroy() override;
  void CheckInternetConnection(Callback callback);
  void CheckPing(std::string ip, Callback callback);
  Routine StartPing(std::string ip, Callback callback);
  void PingFinished(Ping* ping, const Callback& callback);
};

}  // namespace wl
