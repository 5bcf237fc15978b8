// AppLovin's event texts: the reward text's "|"-separated fields and its amount. Whatever arrives,
// an accepted text has three fields or more and a finite amount.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/ads/Lovin_KVX.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view ev(reinterpret_cast<const char*>(data), size);
  double amount = 0;
  if (wl::Lovin_KVX::ParseRewardText(ev, amount)) {
    size_t bars = 0;
    for (char c : ev) bars += c == '|';
    if (bars < 2 || !std::isfinite(amount)) __builtin_trap();
  }
  return 0;
}
