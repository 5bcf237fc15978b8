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
#include "platform/render/ImageDecode.h"

namespace wl {

namespace {

// Every texel is the same, so 4 x 4 is enough; the buffer is 4 * 4 texels of 4 bytes, 64 in all.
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

// Calls f once per texel, row by row, with u and v from 0 up to but not including 1: at size 64
// the last column gets 63/64. Leaving out 1 keeps a tiling pattern from repeating its first column
// at the seam.
template <class F>
std::unique_ptr<Texture> Painted(int size, F&& f) {
  auto t = std::make_unique<Texture>();
  t->width = t->height = size;
  t->rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Color c = f(static_cast<float>(x) / size, static_cast<float>(y) / size);
      uint8_t* p = &t->rgba[(static_cast<size_t>(y) * size + x) * 4];
      // Clamping comes first because converting an out-of-range float to a byte is undefined.
      // Adding 0.5 rounds to nearest: 0.55 becomes 140.75 and is stored as 140.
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
  // The phase enters each wave in whole multiples, so a full turn of it returns to the same
  // picture and the animation loops.
  float s = std::sin(kTau * (3 * u + 2 * v) + phase) + 0.7f * std::sin(kTau * (-2 * u + 5 * v) + 2 * phase) +
            0.5f * std::sin(kTau * (7 * u - 3 * v) - phase) + 0.3f * std::sin(kTau * (5 * u + 9 * v) + 3 * phase);
  // 2.5 is the sum of the amplitudes 1, 0.7, 0.5 and 0.3, so the result cannot leave the range.
  return s / 2.5f;  // about -1 .. 1
}

std::unique_ptr<Texture> Procedural(const std::string& n) {
  if (n == "white") return Solid(255, 255, 255, 255);
  if (n == "black") return Solid(0, 0, 0, 255);
  if (n == "grey" || n == "gray") return Solid(128, 128, 128, 255);
  if (n == "clear") return Solid(0, 0, 0, 0);
  if (n == "checker")
    return Painted(64, [](float u, float v) {
      // Eight cells each way, 8 texels wide. At u = 0.2, v = 0.05 the cell is 1 + 0, which is odd
      // and takes the darker grey.
      bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2;
      return odd ? Color(0.55f, 0.55f, 0.55f) : Color(0.95f, 0.95f, 0.95f);
    });
  if (n == "particle")
    return Painted(64, [](float u, float v) {
      // The distance is 1 at the middle of an edge and about 1.41 in a corner, where the clamp
      // below holds alpha at 0. Squaring softens the falloff: halfway out, alpha is 0.25.
      float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
      float a = Mathf::Clamp01(1.0f - d);
      return Color(1, 1, 1, a * a);
    });
  if (n == "foam")
    return Painted(128, [](float u, float v) {
      float r = Ripples(u, v, 0.0f) * 0.5f + 0.5f;
      // Only crests show: r up to 0.6 is fully clear, 0.8 gives 0.6, and from about 0.93 it is
      // opaque.
      float a = Mathf::Clamp01((r - 0.6f) * 3.0f);
      return Color(1, 1, 1, a);
    });
  // waves0 .. waves7: the frames of a water flipbook.
  if (n.size() == 6 && n.compare(0, 5, "waves") == 0 && n[5] >= '0' && n[5] <= '7') {
    // Eight frames split one turn, so frame 2 has a quarter turn and frame 7 leads back into frame
    // 0.
    float phase = kTau * static_cast<float>(n[5] - '0') / 8.0f;
    return Painted(128, [phase](float u, float v) {
      float r = Ripples(u, v, phase) * 0.5f + 0.5f;
      Color deep(0.05f, 0.28f, 0.45f), light(0.35f, 0.65f, 0.8f);
      Color c = Color::Lerp(deep, light, r * r);
      return c;
    });
  }
  // Null means the name is not procedural; the loader then considers a file.
  return nullptr;
}

// ref must not be empty, since its first character is read; the loader turns empty names away
// beforehand.
std::unique_ptr<Texture> FromFile(const std::string& ref, std::string& error) {
  std::filesystem::path path = ref[0] == '/' ? std::filesystem::path(ref)
                                             : std::filesystem::path(Application::assetsPath()) / ref;
  std::string bytes;
  if (!ReadInputFile(path.string(), bytes, error)) return error = "texture " + error, nullptr;
  auto t = std::make_unique<Texture>();
  if (!DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), t->width, t->height, t->rgba, error))
    return error = "texture " + ref + ": " + error, nullptr;
  return t;
}

// The constant exists only so that its initializer registers the loader during static
// initialization.
[[maybe_unused]] const bool kLoader = [] {
  AssetRegistry::RegisterLoader("Texture", [](const std::string& ref, std::string& error) -> Asset* {
    if (ref.empty()) {
      error = "empty texture name";
      return nullptr;
    }
    // Built-in names come first, so a file called exactly "white" is never opened, while
    // "white.png" is. A name without a dot is not tried as a file.
    std::unique_ptr<Texture> t = Procedural(ref);
    if (!t) {
      bool looksLikeFile = ref.find('.') != std::string::npos;
      if (!looksLikeFile) {
        error = "unknown texture '" + ref +
                "': name an image file or one of white, black, grey, clear, checker, particle, foam, waves0..waves7";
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
