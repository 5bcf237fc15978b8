/*
 * Runs a ping as a coroutine and reports the result through a callback. CheckInternetConnection
 * sets busy, StartPing waits frame by frame while tempTime grows, and PingFinished clears both
 * before calling back.
 */
#include "game/ads/CheckInternetPing_KVX.h"

#include "platform/core/Time.h"

namespace wl {

Ref<CheckInternetPing_KVX> CheckInternetPing_KVX::_instance;

WL_REGISTER(CheckInternetPing_KVX) {
  WL_FIELD(timeOut);
  WL_RUNTIME(tempTime);
  WL_RUNTIME(busy);
}

void CheckInternetPing_KVX::Awake() {
  if (!_instance) _instance = this;
}

void CheckInternetPing_KVX::OnDestroy() {
  if (_instance.raw() == this) _instance.reset();
}

void CheckInternetPing_KVX::CheckInternetConnection(Callback callback) {
  if (busy) return;
  busy = true;
  StartCoroutine(StartPing(AdPlatform::pingTarget(), std::move(callback)));
}

void CheckInternetPing_KVX::CheckPing(std::string ip, Callback callback) {
  StartCoroutine(StartPing(std::move(ip), std::move(callback)));
}

// Parameters are taken by value because the coroutine outlives the call that starts it. It also
// owns the ping, so a callback must not keep the pointer it is given.
Routine CheckInternetPing_KVX::StartPing(std::string ip, Callback callback) {
  std::unique_ptr<Ping> ping = AdPlatform::StartPing(ip);
  for (;;) {
    co_await WaitForEndOfFrame{};
    if (ping->isDone() || tempTime >= timeOut) break;
    tempTime += Time::deltaTime();
  }
  PingFinished(ping.get(), callback);
}

void CheckInternetPing_KVX::PingFinished(Ping* ping, const Callback& callback) {
  // A ping that got no answer reports no time, which never counts as a fast reply.
  const int ms = ping ? ping->time() : -1;
  const bool ok = tempTime < timeOut && ms >= 0 && ms <= 119;
  // Cleared before the callback runs, so the callback can request a new check at once.
  busy = false;
  tempTime = 0;
  if (callback) callback(ok, ping);
}

}  // namespace wl
