// The cross-promotion catalogue from a server nobody here controls: the reader must refuse
// anything but the expected document without crashing, and what it accepts keeps its limits.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/promo/Catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wl::CrossPromoDescriptor d;
  std::string error;
  bool truncated = false;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (wl::promo::ParseCatalogue(text, d, error, truncated)) {
    if (d.Items.size() > static_cast<size_t>(wl::promo::kMaxApps)) __builtin_trap();
    for (const wl::AppItem& a : d.Items) {
      if (a.AppTitle.size() > wl::promo::kMaxTitle || a.Id.size() > wl::promo::kMaxId ||
          a.IconUrl.size() > wl::promo::kMaxUrl)
        __builtin_trap();
      (void)wl::promo::ShownTitle(a.AppTitle, 18);
      (void)wl::promo::StorePageFor(a.Id);
    }
  }
  return 0;
}
