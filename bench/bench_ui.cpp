// Cost of the UI per frame: a race screen (steering wheel held and turning, throttle held,
// nitro bar and dial changing, timer text changing every frame, 24 labels, buttons) plus the
// debug panel, laid out, hit-tested and built into ImGui draw lists headless. Time is
// microseconds per frame; median_us and p99_us come from per-frame timings; allocs_per_frame
// counts heap allocations per steady-state frame (it must be 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/internal/EngineInternal.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DebugGui.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/SteeringWheel.h"

namespace wl {

// An immediate-mode panel: the widgets keep no values of their own here, so each call gets the
// current field and its result is stored back for the next pass.
class BenchOverlay : public GuiBehaviour {
  WL_COMPONENT(BenchOverlay, GuiBehaviour)
 public:
  float r = 0.5f, g = 0.5f, b = 0.5f;
  bool mirror = true;
  void OnGUI() override {
    Gui::Label("frame: 60");
    Gui::Label("light red");
    r = Gui::HorizontalScrollbar(r, 0.1f, 0, 1, 200);
    Gui::Label("light green");
    g = Gui::HorizontalScrollbar(g, 0.1f, 0, 1, 200);
    Gui::Label("light blue");
    b = Gui::HorizontalScrollbar(b, 0.1f, 0, 1, 200);
    mirror = Gui::Toggle(mirror, "Mirror reflection");
  }
};
WL_REGISTER(BenchOverlay) {}

namespace {

// Makes a child object, places it through its RectTransform and adds the T last. The returned
// pointer is only borrowed, since the component belongs to the new object.
template <class T>
T* Widget(Transform* parent, const char* name, Vector2 pos, Vector2 size) {
  GameObject* go = GameObject::Create(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return go->AddComponent<T>();
}

// Borrowed pointers to the widgets that change every frame. They must not be used once the engine
// has shut down.
struct Hud {
  Text* timer = nullptr;
  Image* nitro = nullptr;
  Image* dial = nullptr;
};

// Builds the whole screen in the current scene, so the engine must be initialised and a scene
// added first. Only the widgets that the frame loop changes are returned.
Hud BuildHud() {
  Hud h;
  GameObject* c = GameObject::Create("Canvas");
  c->AddComponent<Canvas>();
  Transform* root = c->transform();
  Widget<Image>(root, "Wheel", {-450, -180}, {300, 300});
  root->Find("Wheel")->gameObject()->AddComponent<SteeringWheel>();
  const char* pedals[] = {"Gas", "Brake", "Handbrake", "Nitro"};
  for (int i = 0; i < 4; ++i) {
    // The pedals stand 110 apart, at x = 300, 410, 520 and 630. The second pointer in the frame
    // loop aims at the first of them, so moving Gas means moving that pointer too.
    Widget<Image>(root, pedals[i], {300.0f + 110.0f * i, -250}, {100, 100});
    root->Find(pedals[i])->gameObject()->AddComponent<PressReleaseButton>();
  }
  h.nitro = Widget<Image>(root, "NitroBar", {0, 320}, {400, 24});
  h.nitro->type = Image::Type::Filled;
  h.dial = Widget<Image>(root, "Dial", {0, -260}, {140, 140});
  h.dial->type = Image::Type::Filled;
  h.dial->fillMethod = Image::FillMethod::Radial360;
  h.timer = Widget<Text>(root, "Timer", {0, 260}, {300, 70});
  h.timer->fontSize = 56;
  h.timer->alignment = TextAnchor::MiddleCenter;
  h.timer->text = "00:00";
  for (int i = 0; i < 24; ++i) {
    // Six columns 50 apart and four rows 40 apart: label 7 is column 1, row 1, at (-510, 160). The
    // boxes are 200 wide, so neighbours in a row overlap.
    auto* t = Widget<Text>(root, "Label", {-560.0f + 50.0f * (i % 6), 200.0f - 40.0f * (i / 6)}, {200, 36});
    t->fontSize = 24;
    t->text = "Coins 12345";
  }
  Widget<Image>(root, "Pause", {580, 300}, {80, 80});
  root->Find("Pause")->gameObject()->AddComponent<Button>();
  GameObject::Create("Overlay")->AddComponent<BenchOverlay>();
  return h;
}

// The order matters: headless mode is set before Init, the scene exists before the widgets are
// built, and Shutdown comes after the last frame. The library may call this function several times
// while it settles the iteration count, so each call builds and tears down its own engine.
void BM_HudFrame(benchmark::State& state) {
  Debug::SetEcho(false);
  Application::SetHeadless(true);
  EngineConfig cfg;
  Engine::Get().Init(cfg);
  EngineInternal::AddEmptyScene("bench");
  Hud hud = BuildHud();
  const char* times[] = {"00:01", "00:02", "00:03", "00:04"};
  // Pointer positions count from the screen's corner and widget positions from its centre, so half
  // of 1280 x 720 is added: the wheel's centre is at (190, 180).
  const Vector2 wheel{640 - 450, 360 - 180};
  long i = 0;
  auto frame = [&] {
    // The angle grows by 0.05 radians a frame, a full turn in about 126 frames. The pointer
    // circles at radius 100, within the wheel's half size of 150.
    float a = 0.05f * static_cast<float>(i);
    Input::FeedPointer(1, wheel + Vector2{100 * std::sin(a), 100 * std::cos(a)}, true);
    Input::FeedPointer(2, {640 + 300, 360 - 250}, true);
    // Each text differs from the one before, so the label really changes every frame. Assigning
    // equally long text reuses the string's buffer and allocates nothing.
    hud.timer->text.assign(times[i % 4]);
    hud.nitro->fillAmount = 0.5f + 0.4f * std::sin(a);
    hud.dial->fillAmount = 0.5f + 0.4f * std::cos(a);
    Engine::Get().Frame();
    ++i;
  };
  for (int k = 0; k < 120; ++k) frame();  // warm up: buffers reach their size
  std::vector<double> us;
  // Room for 1048576 timings is taken before the count starts, so push_back adds no allocation of
  // its own up to that many frames.
  us.reserve(1 << 20);
  long long before = bench::gAllocations.load();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    frame();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  // Read before the sorting and the counters, whose own allocations would otherwise be charged to
  // the frames.
  long long allocs = bench::gAllocations.load() - before;
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    // With 200 timings the median is entry 100 and the 99th percentile entry 198; a single timing
    // serves as both.
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) /
                                       static_cast<double>(std::max<size_t>(us.size(), 1));
  Engine::Get().Shutdown();
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wl

BENCHMARK_MAIN();
