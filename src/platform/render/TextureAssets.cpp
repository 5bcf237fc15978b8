// The "Texture" loader: image files under the assets folder (PNG or JPEG, size checked before
// decoding: ImageDecode.h), and procedural textures by name so scenes need no downloaded art.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"
#include "platform/core/Math.h"
#include "platform/core/Texture.h"
#include "platform/image/ImageDecode.h"

namespace wl {

namespace {

std::unique_ptr<Texture> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto t = std::make_unique<Texture>();
  t->width = t->height = 4;
  t->rgba.resize(4 * 4 * 4);
  for (size_t i = 0; i < t->rgba.size(); i += 4) {
    t->rgba[i] = r;
    t->rgba[i + 1] = g;
    t->rgba[i + 2] = b;
    t->rgba[i + 3] = a;
  }
  return t;
}

// Calls f once per texel with u and v in [0, 1), row 0 at v = 0. The last sample of a 64-texel
// image is at 63/64, not 1, so a pattern that repeats at 1 tiles without a doubled edge.
template <class F>
std::unique_ptr<Texture> Painted(int size, F&& f) {
  auto t = std::make_unique<Texture>();
  t->width = t->height = size;
  t->rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Color c = f(static_cast<float>(x) / size, static_cast<float>(y) / size);
      uint8_t* p = &t->rgba[(static_cast<size_t>(y) * size + x) * 4];
      // Clamping first keeps the value within a byte: 1.0 becomes 255.5 and truncates to 255, and
      // 0.5 becomes 128.
      p[0] = static_cast<uint8_t>(Mathf::Clamp01(c.r) * 255.0f + 0.5f);
      p[1] = static_cast<uint8_t>(Mathf::Clamp01(c.g) * 255.0f + 0.5f);
      p[2] = static_cast<uint8_t>(Mathf::Clamp01(c.b) * 255.0f + 0.5f);
      p[3] = static_cast<uint8_t>(Mathf::Clamp01(c.a) * 255.0f + 0.5f);
    }
  return t;
}

constexpr float kTau = 2.0f * Mathf::PI;

// Tileable ripples: integer frequencies wrap at the texture's edges; the phase animates frames.
float Ripples(float u, float v, float phase) {
  // The phase factors are whole numbers too, so a full turn of phase brings back the same picture.
  // The amplitudes 1, 0.7, 0.5 and 0.3 add up to 2.5, hence the divisor below.
  float s = std::sin(kTau * (3 * u + 2 * v) + phase) + 0.7f * std::sin(kTau * (-2 * u + 5 * v) + 2 * phase) +
            0.5f * std::sin(kTau * (7 * u - 3 * v) - phase) + 0.3f * std::sin(kTau * (5 * u + 9 * v) + 3 * phase);
  return s / 2.5f;  // about -1 .. 1
}

// An on-screen steering wheel (first row at the top): a rim with grips, a hub, spokes to the left,
// the right and down, and a mark at twelve o'clock that shows how far it is turned.
Color Wheel(float u, float v) {
  const float x = (u - 0.5f) * 2.0f, y = (0.5f - v) * 2.0f;  // y up
  const float d = std::sqrt(x * x + y * y);
  const float edge = 1.5f / 128.0f;  // one texel of antialiasing
  // Coverage of a ring: 0 at lo and hi, 1 once d is at least one edge inside both.
  auto band = [&](float lo, float hi) { return Mathf::Clamp01((d - lo) / edge) * Mathf::Clamp01((hi - d) / edge); };
  const Color rim(0.13f, 0.14f, 0.17f), grip(0.22f, 0.24f, 0.28f), mark(1.0f, 0.55f, 0.1f), metal(0.72f, 0.75f, 0.8f);
  const float rimA = band(0.74f, 0.98f);
  if (rimA > 0) {
    // The swapped arguments measure the angle from straight up, positive to the right; the mark
    // covers 0.16 radians, about 9 degrees, on each side.
    const float a = std::atan2(x, y);  // 0 at twelve o'clock
    if (std::fabs(a) < 0.16f) return Color(mark.r, mark.g, mark.b, rimA);
    // A ridge starts every 10 degrees (pi / 18) and fills the first 35% of that step, 3.5 degrees,
    // between radii 0.8 and 0.92.
    const bool ridge = std::fmod(std::fabs(a) * 18.0f / Mathf::PI, 1.0f) < 0.35f && d > 0.8f && d < 0.92f;
    const Color c = ridge ? grip : rim;
    return Color(c.r, c.g, c.b, rimA);
  }
  // The lower bound of -1 is below any distance, so this ring is a filled disc.
  const float hubA = band(-1.0f, 0.26f);
  if (hubA > 0) return Color(metal.r * 0.8f, metal.g * 0.8f, metal.b * 0.8f, hubA);
  // Spokes: a bar across the middle and one down from the hub.
  const float w = 0.09f;
  const float across = Mathf::Clamp01((w - std::fabs(y)) / edge),
              down = Mathf::Clamp01((w - std::fabs(x)) / edge) * (y < 0 ? 1.0f : 0.0f);
  // Spokes run to 0.78, past the rim's inner radius of 0.74; the rim was tested first and hides
  // the overlap.
  const float spokeA = std::max(across, down) * (d < 0.78f ? 1.0f : 0.0f);
  if (spokeA > 0) return Color(metal.r, metal.g, metal.b, spokeA);
  return Color(0, 0, 0, 0);
}

// Names must match exactly; null lets the loader go on to try a file.
std::unique_ptr<Texture> Procedural(const std::string& n) {
  if (n == "white") return Solid(255, 255, 255, 255);
  if (n == "black") return Solid(0, 0, 0, 255);
  if (n == "grey" || n == "gray") return Solid(128, 128, 128, 255);
  if (n == "clear") return Solid(0, 0, 0, 0);
  if (n == "checker")
    return Painted(64, [](float u, float v) {
      // Squares are 8 texels wide, and eight per side, an even count, keeps them alternating
      // across a repeat.
      bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2;
      return odd ? Color(0.55f, 0.55f, 0.55f) : Color(0.95f, 0.95f, 0.95f);
    });
  if (n == "particle")
    return Painted(64, [](float u, float v) {
      // d is 0 at the centre and 1 at the middle of each side, so the corners clamp to
      // transparent. Squaring softens the falloff: halfway out, alpha is 0.25.
      float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
      float a = Mathf::Clamp01(1.0f - d);
      return Color(1, 1, 1, a * a);
    });
  if (n == "foam")
    return Painted(128, [](float u, float v) {
      float r = Ripples(u, v, 0.0f) * 0.5f + 0.5f;
      // Only the crests show: r up to 0.6 is clear, 0.8 gives an alpha of 0.6, and from about 0.93
      // it is solid.
      float a = Mathf::Clamp01((r - 0.6f) * 3.0f);
      return Color(1, 1, 1, a);
    });
  // waves0 .. waves7: the frames of a water flipbook.
  if (n.size() == 6 && n.compare(0, 5, "waves") == 0 && n[5] >= '0' && n[5] <= '7') {
    // Each frame is an eighth of a turn: waves2 is a quarter turn, and the step after waves7 lands
    // on waves0 again.
    float phase = kTau * static_cast<float>(n[5] - '0') / 8.0f;
    return Painted(128, [phase](float u, float v) {
      float r = Ripples(u, v, phase) * 0.5f + 0.5f;
      Color deep(0.05f, 0.28f, 0.45f), light(0.35f, 0.65f, 0.8f);
      Color c = Color::Lerp(deep, light, r * r);
      return c;
    });
  }
  if (n == "wheel") return Painted(256, Wheel);
  return nullptr;
}

std::unique_ptr<Texture> FromFile(const std::string& ref, std::string& error) {
  // Reading ref[0] relies on the loader having turned away an empty name. A leading slash means an
  // absolute path; other names are taken from the assets folder.
  std::filesystem::path path = ref[0] == '/' ? std::filesystem::path(ref)
                                             : std::filesystem::path(Application::assetsPath()) / ref;
  std::string bytes;
  if (!ReadInputFile(path.string(), bytes, error)) return error = "texture " + error, nullptr;
  auto t = std::make_unique<Texture>();
  if (!DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), t->width, t->height, t->rgba, error))
    return error = "texture " + ref + ": " + error, nullptr;
  return t;
}

[[maybe_unused]] const bool kLoader = [] {
  AssetRegistry::RegisterLoader("Texture", [](const std::string& ref, std::string& error) -> Asset* {
    if (ref.empty()) {
      error = "empty texture name";
      return nullptr;
    }
    std::unique_ptr<Texture> t = Procedural(ref);
    if (!t) {
      // A name without a dot never reaches the disk, so a misspelt built-in name is answered with
      // the list of valid ones.
      bool looksLikeFile = ref.find('.') != std::string::npos;
      if (!looksLikeFile) {
        error =
            "unknown texture '" + ref +
            "': name an image file or one of white, black, grey, clear, checker, particle, foam, waves0..waves7, wheel";
        return nullptr;
      }
      t = FromFile(ref, error);
      if (!t) return nullptr;
    }
    t->SetName(ref);
    return AssetRegistry::Adopt(std::move(t));
  });
  return true;
}();

}  // namespace

}  // namespace wl
