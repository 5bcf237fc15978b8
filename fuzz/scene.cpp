// Scene and template files: parsed, built and run for a few frames with every game component
// registered and the shipped templates and assets at hand.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = wl::fuzz::Scratch("scene") / "fuzz.json";
  wl::fuzz::WriteFile(file, data, size);
  wl::fuzz::EngineRun run;
  // A scene change the fuzzed scene asks for loads it again.
  wl::SceneManager::SetBuildList({{"fuzz", file.string()}});
  std::string error;
  if (wl::SceneManager::LoadSceneFile(file.string(), "fuzz", 0, &error)) {
    for (int i = 0; i < 3; ++i) wl::Engine::Get().Frame();
  } else {
    // Not a scene: perhaps a template.
    try {
      wl::Prefab p = wl::Prefab::Load(file.string());
      wl::Instantiate(p);
      wl::Engine::Get().Frame();
    } catch (const wl::SceneError&) {
    }
  }
  return 0;
}
