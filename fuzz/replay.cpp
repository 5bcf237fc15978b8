// The replay's stored form: any text is read or refused with a reason, and what reads plays back
// and is directed without a fault. The first byte picks the way in: 0 the text as stored, else the
// rest as the binary form, signed and encoded here so the fuzzer reaches past the checksum.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/race/replay/Recording.h"
#include "game/race/replay/ReplayDirector.h"
#include "platform/core/Base64.h"

namespace {

std::string Signed(std::string_view body) {
  std::string bytes(body);
  uint32_t h = 2166136261u;  // the stored form's FNV-1a
  for (char c : bytes) h = (h ^ uint8_t(c)) * 16777619u;
  for (int k = 0; k < 4; ++k) bytes += char((h >> (8 * k)) & 0xff);
  return wl::Base64Encode(bytes);
}

bool Finite(const wl::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string text = data[0] == 0 ? std::string(rest) : Signed(rest);
  wl::Recording rec;
  std::string why;
  if (!wl::Recording::Decode(text, rec, why)) {
    if (why.empty() || !rec.empty()) __builtin_trap();
    return 0;
  }
  if (rec.empty() || rec.riders.size() > wl::Recording::kMaxRiders || rec.samples() > wl::Recording::kMaxSamples)
    __builtin_trap();
  // What reads writes back the same.
  wl::Recording again;
  if (!wl::Recording::Decode(rec.Encode(), again, why) || again.samples() != rec.samples() ||
      again.events.size() != rec.events.size())
    __builtin_trap();
  wl::ReplayDirector director;
  director.Plan(rec, {{wl::Vector3(0, 4, 0), wl::CameraSpotKind::Gate}}, -1);
  const float end = rec.Duration();
  for (float t : {-1.0f, 0.0f, end * 0.37f, end * 0.5f, end, end + 1.0f}) {
    for (size_t r = 0; r < rec.riders.size(); ++r)
      if (!Finite(rec.PoseAt(r, t).position)) __builtin_trap();
    const wl::CameraView v = director.ViewAt(rec, t);
    if (!Finite(v.position) || !Finite(v.target) || !std::isfinite(v.fieldOfView)) __builtin_trap();
  }
  return 0;
}
