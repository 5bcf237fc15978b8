// The game's house ads: one of its modes, levels or bikes per card, registered with the local ad
// service at start-up. Their translations are the table's "ads.house.<index>.*" rows.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "game/race/modes/RaceMode.h"
#include "game/ui/MainMenu.h"
#include "game/ui/ModeSelection.h"
#include "platform/ads/HouseAds.h"
#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/image/ImageDecode.h"

namespace wl {

namespace {

// The ad's call to action, pressed on the main menu: takes the player where the ad points, as the
// menu's own buttons would (Play, then the mode; or the showroom).
void OpenMode(RaceMode mode) {
  MainMenu* menu = FindObjectOfType<MainMenu>();
  if (!menu) return;
  menu->Play();
  if (GameObject* panel = menu->modePanel.get())
    if (ModeSelection* modes = panel->GetComponent<ModeSelection>()) modes->SelectMode(RaceModeNumber(mode));
}
void OpenFreeRide() { OpenMode(RaceMode::FreeRide); }
void OpenCheckpoints() { OpenMode(RaceMode::Checkpoints); }
void OpenRacing() { OpenMode(RaceMode::Racing); }
void OpenShowroom() {
  MainMenu* menu = FindObjectOfType<MainMenu>();
  if (!menu) return;
  menu->Play();
  menu->OpenBikesPanel();
}

struct Ad {
  const char* headline;
  const char* body;
  const char* action;
  Color color;
  void (*open)();
};
const Ad kAds[] = {
    {"Free ride",
     "100 seconds on open water. Pick up every coin you can.",
     "Ride now",
     {0.05f, 0.35f, 0.55f, 1},
     OpenFreeRide},
    {"Checkpoint levels",
     "Twenty courses against the clock. Take every gate in order.",
     "Play",
     {0.10f, 0.42f, 0.30f, 1},
     OpenCheckpoints},
    {"Racing levels",
     "Twenty races against two riders. Cross the line first.",
     "Race",
     {0.50f, 0.18f, 0.16f, 1},
     OpenRacing},
    {"New bikes in the showroom",
     "Faster bikes wait for you. Earn coins and ride one home.",
     "Open",
     {0.36f, 0.22f, 0.50f, 1},
     OpenShowroom},
};
constexpr int kBannerAd = 2;  // the racing levels: the banner's strip

// A horizon in the ad's colour: sky above, water below with a light wake line.
std::unique_ptr<Texture> Horizon(Color c) {
  auto tex = std::make_unique<Texture>();
  tex->width = 64;
  tex->height = 36;
  tex->rgba.resize(64 * 36 * 4);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool water = y > 20;
      const float k = water ? 0.6f + 0.4f * static_cast<float>(y - 20) / 16.0f
                            : 1.0f - 0.5f * static_cast<float>(y) / 20.0f;
      const bool wake = water && std::abs((y - 20) * 4 - (x - 32)) < 2;
      uint8_t* p = &tex->rgba[(y * 64 + x) * 4];
      p[0] = static_cast<uint8_t>(wake ? 240 : std::lround(255 * Mathf::Clamp01(c.r * k + (water ? 0 : 0.3f))));
      p[1] = static_cast<uint8_t>(wake ? 240 : std::lround(255 * Mathf::Clamp01(c.g * k + (water ? 0 : 0.3f))));
      p[2] = static_cast<uint8_t>(wake ? 250 : std::lround(255 * Mathf::Clamp01(c.b * k + (water ? 0.2f : 0.4f))));
      p[3] = 255;
    }
  return tex;
}

// The ad's picture: a moment of the game it advertises (assets/ui/ads/ad<i>.png, rendered from
// the scenes by tools/render-pictures); the drawn horizon stands in if the file does not read.
std::unique_ptr<Texture> Picture(int index, Color c) {
  const std::string file = "ui/ads/ad" + std::to_string(index) + ".png";
  std::string bytes, error;
  auto tex = std::make_unique<Texture>();
  if (ReadInputFile(Application::assetsPath() + "/" + file, bytes, error) &&
      DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), tex->width, tex->height, tex->rgba,
                  error))
    return tex;
  Debug::LogWarning("house ad " + std::to_string(index) + ": " + file + " does not read (" + error +
                    "); showing a drawn horizon");
  return Horizon(c);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (int i = 0; i < static_cast<int>(std::size(kAds)); ++i) {
    const Ad& a = kAds[i];
    const Color c = a.color;
    HouseAds::Register({"ads.house." + std::to_string(i), a.headline, a.body, a.action, c,
                        [i, c] { return Picture(i, c); }, i == kBannerAd, a.open});
  }
  return true;
}();

}  // namespace

}  // namespace wl
