// Frame cost of the renderer at 1280x720 on OpenGL (the software renderer here): a course of a
// few thousand triangles, a planar reflection camera into a 512x512 texture, particles, labels
// and a full race HUD. Reports the median and 99th percentile frame time (GPU work included)
// and heap allocations per steady-state frame (it must be 0); the game courses also report the
// fragments shaded per screen pixel. The empty course is the same
// frame without props and racers (sky, water, reflection and HUD only): the fixed part of the
// frame's cost, measured back to back with the full one.
//
// The dressed courses are the game scene itself (the heaviest checkpoint level, a racing level with
// both rivals, free ride) driven by the autopilot, at each Graphics level (low, medium, high), and
// the same course as it was drawn before the water and sky were dressed ("greybox": flat water
// colour, no reflection, no sky, the race's second full-screen camera on).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AllocCounter.h"
#include "game/progress/PrefKeys.h"
#include "game/rendering/water/MirrorReflection.h"
#include "game/rendering/water/WaterQuality.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"

namespace wl {

// Mirrors the main camera in the water every frame, as the game's reflection does.
class BenchMirror : public Behaviour {
  WL_COMPONENT(BenchMirror, Behaviour)
 public:
  Ref<Camera> viewer;
  Ref<Camera> mirror;
  Ref<Material> ocean;
  void LateUpdate() override {
    Camera* cam = viewer.get();
    Camera* r = mirror.get();
    Material* m = ocean.get();
    if (!cam || !r || !m) return;
    Vector3 p = transform()->position(), n = transform()->up();
    Vector4 plane{n.x, n.y, n.z, -Vector3::Dot(n, p) - 0.1f};
    Matrix4x4 view = cam->worldToCameraMatrix() * RenderMath::ReflectionMatrix(plane);
    r->SetWorldToCameraMatrix(view);
    r->SetProjectionMatrix(
        RenderMath::ObliqueProjection(cam->projectionMatrix(), RenderMath::CameraSpacePlane(view, p, n, 1.0f, 0.1f)));
    r->SetAspect(cam->aspect());
    m->SetTexture("_ReflectionTex", r->targetTexture.get());
    Vector3 s = transform()->lossyScale();
    m->SetMatrix("_ProjMatrix", Matrix4x4::TRS({0.5f, 0.5f, 0.5f}, Quaternion::identity(), {0.5f, 0.5f, 0.5f}) *
                                    cam->projectionMatrix() * cam->worldToCameraMatrix() *
                                    Matrix4x4::Scale({1 / s.x, 1 / s.y, 1 / s.z}));
  }
};
WL_REGISTER(BenchMirror) {
  r.Field("viewer", &BenchMirror::viewer);
  r.Field("mirror", &BenchMirror::mirror);
  r.Field("ocean", &BenchMirror::ocean);
}

// Reverses culling while the mirrored camera renders.
class BenchMirrorCulling : public Behaviour {
  WL_COMPONENT(BenchMirrorCulling, Behaviour)
 public:
  void OnPreRender() override { GL::invertCulling = true; }
  void OnPostRender() override { GL::invertCulling = false; }
};
WL_REGISTER(BenchMirrorCulling) {}

// Drives the camera round the course so the view changes every frame.
class BenchOrbit : public Behaviour {
  WL_COMPONENT(BenchOrbit, Behaviour)
 public:
  float angle = 0;
  void Update() override {
    angle += 20.0f * Time::deltaTime();
    float a = angle * Mathf::Deg2Rad;
    transform()->SetPosition({std::sin(a) * 18.0f, 6.0f, -std::cos(a) * 18.0f});
    transform()->LookAt(Vector3(0, 1, 0));
  }
};
WL_REGISTER(BenchOrbit) {}

namespace {

std::string CourseScene(bool props) {
  std::ostringstream s;
  s << R"({"name": "bench", "objects": [
    {"name": "Lighting", "components": [{"type": "SceneLighting", "fields": {"skybox": "Skybox/Gradient", "fog": true}}]},
    {"name": "Sun", "rotation": [45, 30, 0], "components": [{"type": "Light"}]},
    {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "components": [
      {"type": "Camera", "fields": {"cullingMask": -1}}, {"type": "BenchOrbit"}]},
    {"id": "mirror", "name": "Mirror", "components": [
      {"type": "Camera", "fields": {"depth": -1, "cullingMask": -17, "targetTexture": "512x512@16"}},
      {"type": "Skybox", "fields": {"material": "Skybox/Gradient"}}, {"type": "BenchMirrorCulling"}]},
    {"id": "water", "name": "Water", "layer": 4, "scale": [6, 1, 6], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "plane"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Water #3070a0"}},
      {"type": "BenchMirror", "fields": {"viewer": {"ref": "cam"}, "mirror": {"ref": "mirror"}}}]})";
  // Buoys, rings, boats and crates round the course.
  const char* kinds[][2] = {{"sphere-low", "Lit #ff6030"}, {"torus", "Lit #ffd020"},       {"hull", "Lit #e0e0e0"},
                            {"box", "Lit #8060c0"},        {"capsule-low", "Lit #30c0a0"}, {"cylinder", "Lit #c04040"}};
  for (int i = 0; i < (props ? 24 : 0); ++i) {
    float a = static_cast<float>(i) / 24.0f * 6.2831853f;
    s << R"(, {"name": "Prop)" << i << R"(", "position": [)" << std::sin(a) * 12.0f << ", 0.8, " << std::cos(a) * 12.0f
      << R"(], "rotation": [0, )" << i * 15 << R"(, 0], "components": [{"type": "MeshFilter", "fields": {"mesh": ")"
      << kinds[i % 6][0] << R"("}}, {"type": "MeshRenderer", "fields": {"sharedMaterial": ")" << kinds[i % 6][1]
      << R"("}}]})";
  }
  for (int i = 0; i < (props ? 3 : 0); ++i)
    s << R"(, {"name": "Racer)" << i << R"(", "position": [)" << (i - 1) * 3 << R"(, 0.3, 0], "components": [
        {"type": "MeshFilter", "fields": {"mesh": "hull"}}, {"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit #2050ff"}}],
        "children": [{"name": "Rider", "position": [0, 0.4, 0], "components": [{"type": "RiderRig"}, {"type": "Animator"}]},
                     {"name": "Rank", "position": [0, 2.4, 0], "components": [
                       {"type": "TextMesh", "fields": {"text": ")"
      << i + 1 << R"(st", "fontSize": 40, "billboard": true}}]},
                     {"name": "Spray", "position": [0, 0, -1], "components": [{"type": "ParticleSystem", "fields": {
                       "rateOverTime": 80, "startLifetime": 0.6, "startSize": 0.25, "gravityModifier": 0.6}}]}]})";
  // The race HUD: pedals, nitro, pause, timer, coins, the position panel and a minimap frame.
  s << R"(, {"name": "HUD", "components": [{"type": "Canvas"}], "children": [)";
  auto rect = [&](const std::string& name, float ax, float ay, float x, float y, float w, float h) {
    s << R"({"name": ")" << name << R"(", "components": [{"type": "RectTransform", "fields": {"anchorMin": [)" << ax
      << ", " << ay << R"(], "anchorMax": [)" << ax << ", " << ay << R"(], "pivot": [)" << ax << ", " << ay
      << R"(], "anchoredPosition": [)" << x << ", " << y << R"(], "sizeDelta": [)" << w << ", " << h << "]}}";
  };
  bool first = true;
  auto sep = [&] {
    if (!first) s << ", ";
    first = false;
  };
  for (int i = 0; i < 12; ++i) {
    sep();
    rect("Button" + std::to_string(i), i < 6 ? 0.0f : 1.0f, 0.0f, (i < 6 ? 1 : -1) * (40.0f + (i % 6) * 110.0f), 40.0f,
         100, 100);
    s << R"(, {"type": "Image", "fields": {"color": [1, 1, 1, 0.6]}}]})";
  }
  for (int i = 0; i < 8; ++i) {
    sep();
    rect("Label" + std::to_string(i), 0.5f, 1.0f, (i - 4) * 150.0f, -30.0f, 140, 50);
    s << R"(, {"type": "Text", "fields": {"text": "Coins 1234", "fontSize": 28}}]})";
  }
  sep();
  rect("Panel", 1.0f, 1.0f, -20, -20, 300, 180);
  s << R"(, {"type": "Image", "fields": {"color": [0, 0, 0, 0.4]}}]})";
  s << "]}]}";
  return s.str();
}

struct Stage {
  std::filesystem::path dir;
  bool ok = false;
  std::string error;
};

Stage SetUp(bool props) {
  Stage st;
  Debug::SetEcho(false);
  st.dir = std::filesystem::temp_directory_path() / ("wl_bench_render_" + std::to_string(::getpid()));
  std::filesystem::create_directories(st.dir / "scenes");
  std::ofstream(st.dir / "scenes" / "bench.json") << CourseScene(props);
  Application::SetAssetsPath(st.dir.string());
  Application::SetHeadless(true);
  Screen::width = 1280;
  Screen::height = 720;
  Engine::Get().Init(EngineConfig{});
  if (!RenderSystem::Get().StartOffscreen(true, st.error)) return st;
  if (!SceneManager::LoadSceneFile("scenes/bench.json", "bench", 0, &st.error)) return st;
  // The mirror's material is the water's.
  auto* mirror = FindObjectOfType<BenchMirror>();
  mirror->ocean = mirror->GetComponent<MeshRenderer>()->sharedMaterial.get();
  mirror->ocean->shader()->maximumLOD = 200;
  for (int i = 0; i < 120; ++i) Engine::Get().Frame();  // warm up: uploads, pools and buffers
  glFinish();
  st.ok = true;
  return st;
}

void TearDown(Stage& st) {
  Engine::Get().Shutdown();
  RenderSystem::Get().StopGL();
  std::error_code ec;
  std::filesystem::remove_all(st.dir, ec);
}

void BM_RenderFrame(benchmark::State& state, bool props) {
  Stage st = SetUp(props);
  if (!st.ok) {
    state.SkipWithError(st.error.c_str());
    TearDown(st);
    return;
  }
  std::vector<double> ms;
  ms.reserve(100000);
  long long frames = 0;
  long long before = bench::gAllocations.load();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Engine::Get().Frame();
    glFinish();  // count the rasterising, not only the command submission
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ++frames;
  }
  long long allocs = bench::gAllocations.load() - before;
  std::sort(ms.begin(), ms.end());
  int triangles = 0;
  for (Renderer* r : Renderer::all())
    if (auto* mr = dynamic_cast<MeshRenderer*>(r); mr && mr->mesh()) triangles += mr->mesh()->triangleCount();
  state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["triangles"] = triangles;
  state.counters["passes"] = static_cast<double>(RenderSystem::Get().lastFrame().passes.size());
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(std::max(1LL, frames));
  TearDown(st);
}
BENCHMARK_CAPTURE(BM_RenderFrame, course, true)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_RenderFrame, empty_course, false)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The game scene on course `course` (0 checkpoint level 19, 1 racing level 5 with its two rivals,
// 2 free ride) at Graphics level `quality` (1 low, 2 medium, 3 high; 0 the undressed look).
void BM_GameCourse(benchmark::State& state) {
  const int course = static_cast<int>(state.range(0)), quality = static_cast<int>(state.range(1));
  const std::string self = __FILE__;
  Debug::SetEcho(false);
  Application::SetAssetsPath(self.substr(0, self.rfind("/bench/")) + "/assets");
  Application::SetHeadless(true);
  Application::SetSetting("autopilot", "1");
  Screen::width = 1280;
  Screen::height = 720;
  Prefs::OpenInMemory();
  const int modes[] = {1, 2, 0}, levels[] = {19, 5, 0};
  Prefs::SetInt(PrefKeys::Mode, modes[course]);
  Prefs::SetInt(PrefKeys::CurrentLevel, levels[course]);
  Prefs::SetInt(PrefKeys::QualityLevel, quality == 0 ? 1 : quality);
  Engine::Get().Init(EngineConfig{});
  std::string error;
  auto stop = [&] {
    Engine::Get().Shutdown();
    RenderSystem::Get().StopGL();
    Prefs::Close();
  };
  if (!RenderSystem::Get().StartOffscreen(true, error) || !SceneManager::LoadBuildList(error) ||
      !SceneManager::LoadSceneNow("game")) {
    state.SkipWithError(("game scene: " + error).c_str());
    stop();
    return;
  }
  if (quality == 0) {
    // As the course was drawn before: flat water colour, no reflection or sky, both race cameras.
    if (auto* mirror = MirrorReflection::instance()) {
      mirror->GetComponent<WaterQuality>()->SetEnabled(false);
      mirror->SetEnabled(false);
      std::string e;
      mirror->GetComponent<MeshRenderer>()->sharedMaterial =
          dynamic_cast<Material*>(AssetRegistry::Load("Material", "Water #1e6fa8", e));
    }
    RenderSettings::skybox = nullptr;
    if (GameObject* cc = GameObject::Find("CamController")) cc->GetComponent<Camera>()->SetEnabled(true);
  }
  // Past the countdown, so the race is on and pools and buffers have their steady size.
  for (int i = 0; i < 420; ++i) Engine::Get().Frame();
  glFinish();
  std::vector<double> ms;
  ms.reserve(1 << 16);
  long long frames = 0;
  const long long before = bench::gAllocations.load();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Engine::Get().Frame();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ++frames;
  }
  const long long allocs = bench::gAllocations.load() - before;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  // Fill is what a frame costs on a software rasteriser: fragments shaded per screen pixel in one
  // more frame (reflection included), or where the driver cannot count shader runs, samples that
  // passed the depth test.
  const bool invocations = epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
  const GLenum target = invocations ? GL_FRAGMENT_SHADER_INVOCATIONS_ARB : GL_SAMPLES_PASSED;
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(target, query);
  Engine::Get().Frame();
  glEndQuery(target);
  GLuint64 fragments = 0;
  glGetQueryObjectui64v(query, GL_QUERY_RESULT, &fragments);
  glDeleteQueries(1, &query);
  state.counters[invocations ? "frags_per_px" : "samples_per_px"] = static_cast<double>(fragments) / (1280.0 * 720.0);
  const FrameRecord& f = RenderSystem::Get().lastFrame();
  state.counters["passes"] = static_cast<double>(f.passes.size());
  // Triangles handed to the screen's passes and to the reflection's.
  double screenTris = 0, mirrorTris = 0;
  for (const CameraPass& p : f.passes)
    for (int i = p.firstItem; i < p.firstItem + p.itemCount; ++i)
      if (auto* mr = dynamic_cast<MeshRenderer*>(f.items[static_cast<size_t>(i)].renderer); mr && mr->mesh())
        (p.target ? mirrorTris : screenTris) += mr->mesh()->triangleCount();
  state.counters["tris_screen"] = screenTris;
  state.counters["tris_mirror"] = mirrorTris;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(std::max(1LL, frames));
  stop();
}
BENCHMARK(BM_GameCourse)
    ->ArgNames({"course", "quality"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

}  // namespace
}  // namespace wl
BENCHMARK_MAIN();
