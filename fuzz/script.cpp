// Scripts: parsed, checked, and every step of an accepted script carried out on a live engine with
// an empty scene and an in-memory store.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/core/InputFiles.h"
#include "platform/core/internal/EngineInternal.h"
#include "platform/runner/ScriptActions.h"

namespace {

struct Session final : wl::ScriptSession {
  bool failed = false;
  void Line(nlohmann::ordered_json j) override { (void)j.dump(); }
  void Error(const std::string&) override { failed = true; }
  void Quit() override {}
  // A repeated step runs once here: the fuzz run is a single frame.
  void Repeat(const nlohmann::json&, double) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json doc;
  std::string error;
  if (!wl::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), doc, error)) return 0;
  if (!wl::ValidateScript(doc, "fuzz.json", error)) return 0;
  wl::fuzz::EngineRun run;
  wl::EngineInternal::AddEmptyScene("fuzz");
  Session s;
  for (const auto& step : doc["steps"]) {
    wl::RunScriptStep(s, step);
    if (s.failed) break;
  }
  wl::Engine::Get().Frame();
  return 0;
}
