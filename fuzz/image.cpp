// Image files (PNG, JPEG) through the asset texture path: the "Texture" loader reads the file
// as a scene's texture reference would, with the header checks, the chunk walk and the decoders
// with their work bounds behind it.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Scene.h"
#include "platform/core/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    wl::Debug::SetEcho(false);
    return true;
  }();
  (void)quiet;
  const auto file = wl::fuzz::Scratch("image") / "input.png";
  wl::fuzz::WriteFile(file, data, size);
  std::string error;
  auto* t = static_cast<wl::Texture*>(wl::AssetRegistry::Load("Texture", file.string(), error));
  if (t && t->rgba.size() != static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4) __builtin_trap();
  if (!t && error.empty()) __builtin_trap();  // a refusal always says why
  wl::AssetRegistry::UnloadAll();
  return 0;
}
