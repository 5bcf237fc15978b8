// The cross-promotion catalogue: the maker's other apps as a small JSON document from a server the
// game does not control, so its reader takes nothing on trust (size, nesting, types, counts).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wl {

struct AppItem {
  std::string AppTitle;
  std::string IconUrl;
  std::string Id;
  void Print() const;  // a debug log line
};

struct CrossPromoDescriptor {
  int AppsCount = 0;
  int Version = 0;
  std::vector<AppItem> Items;
  virtual ~CrossPromoDescriptor() = default;
  void Print() const;
};

// The list page's descriptor: the same document.
struct MoreAppsDescriptor : CrossPromoDescriptor {};

namespace promo {

constexpr const char* kAppsList = "AppsList";
constexpr const char* kAndroid = "-Android";
constexpr const char* kIOS = "-iOS";  // the other platform's list, which the game does not read

constexpr size_t kMaxCatalogueBytes = 1024 * 1024;
constexpr int kMaxDepth = 16;  // the document needs 3 levels
constexpr int kMaxApps = 64;   // more are ignored (each costs a download and an icon)
constexpr size_t kMaxTitle = 200;
constexpr size_t kMaxId = 256;
constexpr size_t kMaxUrl = 2048;
constexpr int kMaxIconSide = 1024;  // pixels; larger icons are refused
constexpr int kKeptIconSide = 256;  // what an icon is kept at on screen

// Fills `out` from the catalogue text; false with the reason for anything that is not exactly the
// expected document (the caller logs the reason).
bool ParseCatalogue(std::string_view text, CrossPromoDescriptor& out, std::string& error, bool& truncated);

// A title as shown: control characters as blanks, at most maxChars characters (UTF-8 kept
// whole), "..." when cut.
std::string ShownTitle(const std::string& title, size_t maxChars);

// The store's details page for an app id (the id percent-encoded).
std::string StorePageFor(const std::string& id);

}  // namespace promo

}  // namespace wl
