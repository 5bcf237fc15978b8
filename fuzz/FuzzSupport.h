// What the fuzz targets share: a private scratch folder and a quiet headless engine.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Prefs.h"

namespace wl::fuzz {

// A folder of this process's own under the temporary folder, made once.
inline const std::filesystem::path& Scratch(const char* name) {
  static const std::filesystem::path dir = [&] {
    auto d = std::filesystem::temp_directory_path() /
             (std::string("wl-fuzz-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

inline void WriteFile(const std::filesystem::path& p, const uint8_t* data, size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A headless engine over the source tree's assets with an in-memory store, started for one input
// and shut down after it, so that every input starts from the same state (a crash input then
// reproduces on its own) and nothing is left for the static registries to free at exit.
class EngineRun {
 public:
  EngineRun() {
    Debug::SetEcho(false);
    Application::SetHeadless(true);
    Application::ClearQuit();
    Application::SetAssetsPath(WL_SOURCE_DIR "/assets");
    Application::SetPersistentDataPath(Scratch("engine").string());
    Prefs::OpenInMemory();
    EngineConfig cfg;
    cfg.fps = 60;
    Engine::Get().Init(cfg);
  }
  ~EngineRun() {
    Engine::Get().Shutdown();
    EngineEvents::Get().Clear();
    Prefs::Close();
  }
  EngineRun(const EngineRun&) = delete;
  EngineRun& operator=(const EngineRun&) = delete;
};

}  // namespace wl::fuzz
