// Ghost codes pasted from a chat: any text. A code that reads holds only what a best run may, and
// writing it again gives a code that reads the same.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/race/ghost/GhostCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using wl::BestRun;
  using wl::GhostCode;
  GhostCode code;
  std::string why;
  if (!GhostCode::Decode(std::string_view(reinterpret_cast<const char*>(data), size), code, why)) {
    if (why.empty() || !code.run.path.empty() || !code.run.splits.empty()) __builtin_trap();
    return 0;
  }
  const BestRun& run = code.run;
  if (!(run.time > 0.0f && run.time <= BestRun::kMaxSeconds) || run.path.empty() ||
      run.path.size() > BestRun::kMaxSamples || run.splits.size() > BestRun::kMaxSplits)
    __builtin_trap();
  float previous = 0.0f;
  for (float s : run.splits) {
    if (!(s >= previous && s <= run.time)) __builtin_trap();
    previous = s;
  }
  for (const wl::GhostPose& p : run.path)
    if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z) ||
        !std::isfinite(p.heading) || !std::isfinite(p.lean))
      __builtin_trap();
  // Positions at the world's very edge may round past it in a float; everything else writes again.
  const std::string again = GhostCode::Encode(code.mode, code.level, run, why);
  if (again.empty()) {
    if (why != "the run leaves the world") __builtin_trap();
    return 0;
  }
  GhostCode back;
  if (!GhostCode::Decode(again, back, why) || back.mode != code.mode || back.level != code.level ||
      back.run.time != run.time || back.run.splits != run.splits || back.run.path.size() != run.path.size())
    __builtin_trap();
  return 0;
}
