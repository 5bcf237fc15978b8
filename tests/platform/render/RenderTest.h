// Fixture of the renderer tests: the shared engine fixture on a 320x180 screen, and a GL variant
// that renders every frame on an offscreen context.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "support/EngineTest.h"

namespace wl::test {

struct Pixel {
  int r, g, b;
};

// Records the render call-backs of its camera and can play the reflection camera's part:
// reverse culling while its camera renders, and bind a target after the first render.
class RenderProbe : public Behaviour {
  WL_COMPONENT(RenderProbe, Behaviour)
 public:
  bool invertWhileRendering = false;
  Ref<RenderTexture> targetAfterRender;
  std::vector<std::string>* journal = nullptr;  // shared log of call-backs, in order
  int pre = 0, post = 0;
  void OnPreRender() override;
  void OnPostRender() override;
  void OnDestroy() override;
};

// Pins the four limbs to four targets in the IK pass, as the rider-pose components do.
class IkProbe : public Behaviour {
  WL_COMPONENT(IkProbe, Behaviour)
 public:
  Ref<Transform> leftHand, rightHand, leftFoot, rightFoot;
  float weight = 1.0f;
  std::vector<int> layers;  // layer index of every call
  void OnAnimatorIK(int layer) override;
};

// A bare humanoid for the IK tests: the seventeen bones by name in a seated rest pose (elbows and
// knees slightly bent), nothing drawn. Built on Awake unless the object already has hips.
class TestSkeleton : public Behaviour {
  WL_COMPONENT(TestSkeleton, Behaviour)
 public:
  void Awake() override;
};

class RenderTest : public EngineTest {
 protected:
  void SetUp() override {
    Screen::width = 320;
    Screen::height = 180;
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    RenderSystem::Get().StopGL();
    Screen::width = 1280;
    Screen::height = 720;
  }

  // Loads a scene from the text of its "objects" array.
  bool LoadObjects(const std::string& objects, std::string* error = nullptr) {
    WriteAsset("scenes/test.json", "{\"name\": \"test\", \"objects\": [" + objects + "]}");
    return SceneManager::LoadSceneFile("scenes/test.json", "test", 0, error);
  }
  template <class T>
  T* Get(const std::string& object) {
    GameObject* go = GameObject::Find(object);
    return go ? go->GetComponent<T>() : nullptr;
  }
};

// Renders every frame with OpenGL into an offscreen screen buffer.
class GLRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    std::string error;
    ASSERT_TRUE(RenderSystem::Get().StartOffscreen(true, error)) << error;
  }
  // The screen as last drawn; (x, y) in pixels from the top-left.
  Pixel At(int x, int y) {
    if (pixels_.empty()) Read();
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2]};
  }
  void Read() {
    std::string error;
    ASSERT_TRUE(RenderSystem::Get().ReadScreen(pixels_, width_, height_, error)) << error;
  }
  // Renders n frames and reads the screen again.
  void Render(int n = 1) {
    Frames(n);
    Read();
  }
  std::vector<uint8_t> pixels_;
  int width_ = 0, height_ = 0;
};

inline bool Near(Pixel p, int r, int g, int b, int tol = 12) {
  return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}

}  // namespace wl::test
