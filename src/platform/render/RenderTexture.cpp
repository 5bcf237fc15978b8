/*
 * Owns the render textures made at run time and registers a loader that builds others from a size
 * written as text. Create hands out a raw pointer into the owning list; Destroy and DestroyAll
 * erase from that list, which runs the destructor and with it the onDestroyed hook. Loaded
 * textures belong to the asset registry, so Destroy only warns about them.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/core/Application.h"

namespace wl {

void (*RenderTexture::onDestroyed)(RenderTexture*) = nullptr;

namespace {
std::vector<std::unique_ptr<RenderTexture>>& Owned() {
  static std::vector<std::unique_ptr<RenderTexture>> v;
  return v;
}
}  // namespace

RenderTexture::RenderTexture(int w, int h, int depthBits) : depth(depthBits) {
  width = std::max(1, w);
  height = std::max(1, h);
  isRenderTexture = true;
}

RenderTexture::~RenderTexture() {
  if (onDestroyed) onDestroyed(this);
}

RenderTexture* RenderTexture::Create(int w, int h, int depthBits) {
  Owned().push_back(std::make_unique<RenderTexture>(w, h, depthBits));
  return Owned().back().get();
}

void RenderTexture::Destroy(RenderTexture* rt) {
  if (!rt) return;
  auto& v = Owned();
  auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == rt; });
  if (it == v.end()) {
    Debug::LogWarning("RenderTexture::Destroy: " + rt->name() + " belongs to the asset cache and stays");
    return;
  }
  v.erase(it);
}

void RenderTexture::DestroyAll() { Owned().clear(); }
int RenderTexture::liveCount() { return static_cast<int>(Owned().size()); }

namespace {
// "512x512" or "512x512@16": a render texture named in a scene.
[[maybe_unused]] const bool kLoader = [] {
  AssetRegistry::RegisterLoader("RenderTexture", [](const std::string& ref, std::string& error) -> Asset* {
    int w = 0, h = 0, d = 24;
    char tail = 0;
    // "512x512" fills two fields and keeps depth 24, "512x512@16" fills three, and a trailing
    // character makes four and is refused. The character check is needed too, because %d alone
    // would accept signs and spaces.
    int n = std::sscanf(ref.c_str(), "%dx%d@%d%c", &w, &h, &d, &tail);
    if (ref.find_first_not_of("0123456789x@") != std::string::npos || n < 2 || n > 3 || w < 1 || h < 1 || w > 8192 ||
        h > 8192 || (d != 0 && d != 16 && d != 24)) {
      error = "render texture '" + ref + "': expected WIDTHxHEIGHT or WIDTHxHEIGHT@DEPTH (depth 0, 16 or 24)";
      return nullptr;
    }
    return AssetRegistry::Adopt(std::make_unique<RenderTexture>(w, h, d));
  });
  return true;
}();
}  // namespace

}  // namespace wl
