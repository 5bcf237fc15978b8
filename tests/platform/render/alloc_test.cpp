// Steady-state frames of a busy scene make no heap allocations, with or without OpenGL.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "RenderTest.h"

#include "support/AllocCounter.h"

namespace wl::test {
namespace {

// The mask -17 has every bit set except bit 4 (value 16), the bit of layer 4, which Water is on.
// The probe on Mirror binds its 256x256 target after the first render, so that change falls within
// the warm-up frames.
const char* kBusyScene = R"(
  {"name": "Main", "tag": "MainCamera", "position": [0, 2, -8], "components": [
    {"type": "Camera", "fields": {"cullingMask": -17}}]},
  {"name": "Mirror", "position": [0, -2, -8], "components": [
    {"type": "Camera", "fields": {"depth": -1, "cullingMask": -17}}, {"type": "Skybox", "fields": {"material": "Skybox/Gradient"}},
    {"type": "RenderProbe", "fields": {"invertWhileRendering": true, "targetAfterRender": "256x256@16"}}]},
  {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
  {"name": "Water", "layer": 4, "components": [{"type": "MeshFilter", "fields": {"mesh": "plane"}},
                                              {"type": "MeshRenderer", "fields": {"sharedMaterial": "Water"}}]},
  {"name": "Box", "position": [1, 1, 0], "components": [{"type": "MeshFilter", "fields": {"mesh": "box"}},
                                                      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit #ff8800"}}]},
  {"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {"rateOverTime": 50, "startLifetime": 0.5,
                                                                          "bursts": [{"time": 0.1, "count": 10}]}}]},
  {"name": "Trail", "components": [{"type": "LineRenderer", "fields": {"positions": [[0, 0, 0], [1, 1, 1], [2, 0, 2]]}}]},
  {"name": "Rank", "position": [0, 3, 0], "components": [{"type": "TextMesh", "fields": {"text": "2nd", "billboard": true}}]},
  {"id": "grip", "name": "Grip", "position": [-0.25, 2.2, 0.35]},
  {"name": "Rider", "position": [0, 2, 0], "components": [{"type": "TestSkeleton"},
    {"type": "Animator", "fields": {"layers": [{"iKPass": true}],
                                    "states": [{"name": "Bob", "motion": 2, "amount": [0, 0.1, 0], "target": "Hips"}]}},
    {"type": "IkProbe", "fields": {"leftHand": {"ref": "grip"}}}]})";

// Returns the growth of the shared counter, not its total, so allocations from loading and warm-up
// do not matter. The std::function is built by the caller before the first load and is not
// counted.
long long AllocationsOver(int frames, const std::function<void()>& perFrame) {
  long long before = wl::alloc::count.load();
  for (int i = 0; i < frames; ++i) perFrame();
  return wl::alloc::count.load() - before;
}

using AllocTest = RenderTest;

TEST_F(AllocTest, HeadlessFramesAllocateNothing) {
  ASSERT_TRUE(LoadObjects(kBusyScene));
  auto* probe = Get<IkProbe>("Rider");
  Frames(120);  // pools and buffers reach their size
  // The probe appends a layer index on every IK call, one per frame here. Reserving room after the
  // warm-up keeps the 60 measured frames from growing the vector, which would count as an
  // allocation of the test's own.
  probe->layers.reserve(probe->layers.size() + 200);
  auto* rank = Get<TextMesh>("Rank");
  EXPECT_EQ(AllocationsOver(60,
                            [&] {
                              // Setting the text the label already shows, in every measured frame,
                              // puts that call under the zero limit too.
                              rank->SetText("2nd");
                              Engine::Get().Frame();
                            }),
            0);
  // One pass for each of the two cameras shows that the frames did real work, so the zero above
  // was not measured on an idle renderer.
  EXPECT_EQ(RenderSystem::Get().lastFrame().passes.size(), 2u);
}

TEST_F(GLRenderTest, FramesAllocateNothingOnceWarm) {
  ASSERT_TRUE(LoadObjects(kBusyScene));
  auto* probe = Get<IkProbe>("Rider");
  Frames(120);
  probe->layers.reserve(probe->layers.size() + 200);
  // Drives the engine directly instead of through Render, whose read-back of the screen is not
  // part of a normal frame.
  EXPECT_EQ(AllocationsOver(60, [] { Engine::Get().Frame(); }), 0);
}

}  // namespace
}  // namespace wl::test
