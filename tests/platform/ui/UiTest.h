// Shared fixture of the widget and audio tests: a headless engine at 60 frames per second with
// scenes from text, pointer helpers in reference pixels (1280x720, origin top-left, as scripts
// write them) and a probe component that records the calls widgets make.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/UISystem.h"
#include "support/EngineTest.h"

namespace wl::test {

// Records what widgets call on it.
class UiProbe : public Behaviour {
  WL_COMPONENT(UiProbe, Behaviour)
 public:
  int clicks = 0;
  std::vector<float> floats;
  std::vector<int> ints;
  float last = 0;  // kept without growing anything (the allocation test)
  void Click() { ++clicks; }
  void Steer(float v) { last = v; }
  void SetFloat(float v) { floats.push_back(v); }
  void SetInt(int v) { ints.push_back(v); }
};

class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    Screen::width = 1280;
    Screen::height = 720;
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Screen::width = 1280;
    Screen::height = 720;
  }
  // Reference pixels (origin top-left) to screen pixels (origin bottom-left).
  static Vector2 At(float x, float y) { return {x * Screen::width / 1280.0f, (720.0f - y) * Screen::height / 720.0f}; }
  void Down(float x, float y, int id = 0) { Input::FeedPointer(id, At(x, y), true); }
  void Up(float x, float y, int id = 0) { Input::FeedPointer(id, At(x, y), false); }
  // Down in one frame, up in the next.
  void Tap(float x, float y, int id = 0) {
    Down(x, y, id);
    Frames(1);
    Up(x, y, id);
    Frames(1);
  }
  // A finger dragged in steps, one frame per step, then lifted.
  void Drag(Vector2 from, Vector2 to, int steps, int id = 0, bool lift = true) {
    Down(from.x, from.y, id);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      Vector2 p = from + (to - from) * (static_cast<float>(i) / steps);
      Down(p.x, p.y, id);
      Frames(1);
    }
    if (lift) {
      Up(to.x, to.y, id);
      Frames(1);
    }
  }
  template <class T>
  T* Get(const std::string& path) {
    GameObject* go = GameObject::Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
};

}  // namespace wl::test
