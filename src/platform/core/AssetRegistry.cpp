// The asset cache: loaders by type, and every asset loaded or adopted, kept for the run.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace wl {

namespace {
struct AssetState {
  std::map<std::string, AssetRegistry::Loader> loaders;
  // These plain pointers own nothing, so an entry is usable only while the asset's owner keeps it
  // alive.
  std::map<std::string, Asset*> cache;  // "type:ref"
  std::vector<std::unique_ptr<Asset>> owned;
};
AssetState& Assets() {
  static AssetState a;
  return a;
}
}  // namespace

void AssetRegistry::RegisterLoader(const std::string& type, Loader loader) {
  Assets().loaders[type] = std::move(loader);
}

Asset* AssetRegistry::Load(const std::string& type, const std::string& ref, std::string& error) {
  auto& a = Assets();
  std::string key = type + ":" + ref;
  if (auto it = a.cache.find(key); it != a.cache.end()) return it->second;
  auto it = a.loaders.find(type);
  if (it == a.loaders.end()) {
    error = "no loader for assets of type " + type;
    return nullptr;
  }
  Asset* asset = it->second(ref, error);
  // A failed load is not cached: the next call with the same type and ref runs the loader again.
  if (!asset) return nullptr;
  if (asset->name().empty()) asset->SetName(ref);
  a.cache[key] = asset;
  return asset;
}

// Only takes ownership. It adds no cache entry, so Load finds an adopted asset only if a loader
// returned it.
Asset* AssetRegistry::Adopt(std::unique_ptr<Asset> asset) {
  Asset* p = asset.get();
  Assets().owned.push_back(std::move(asset));
  return p;
}

void AssetRegistry::UnloadAll() {
  auto& a = Assets();
  // Loaders stay registered, so assets can be loaded again after this.
  a.cache.clear();
  a.owned.clear();
}

}  // namespace wl
