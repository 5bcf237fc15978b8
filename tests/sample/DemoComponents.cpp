// The sample scene's components, built only into the sample test's copy of the game (the game
// itself has no use for them): a counter that ticks with a routine, a spinner turned every frame,
// and a key that toggles a panel.
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"

namespace wl {

class DemoCounter : public Behaviour {
 public:
  WL_COMPONENT(DemoCounter, Behaviour)
  int count = 3;
  float interval = 1.0f;
  Ref<GameObject> panel;
  int runs = 0;

  void Start() override {
    runs = Prefs::GetInt("DemoRuns") + 1;
    Prefs::SetInt("DemoRuns", runs);
    StartCoroutine(Countdown());
  }
  void Update() override {
    if (Input::GetKeyDown(KeyCode::P) && panel) panel->SetActive(!panel->activeSelf());
  }
  void Reset() { count = 3; }
  void Finish() { Debug::Log("demo finished"); }

 private:
  Routine Countdown() {
    WaitForSeconds wait(interval);
    while (count > 0) {
      Debug::Log("demo count " + std::to_string(count));
      co_await wait;
      --count;
    }
    Invoke("Finish", 0.5f);
  }
};

WL_REGISTER(DemoCounter) {
  WL_FIELD(count);
  WL_FIELD(interval);
  WL_FIELD(panel);
  WL_FIELD(runs);
  WL_METHOD(Reset);
  WL_METHOD(Finish);
}

class DemoSpinner : public Behaviour {
 public:
  WL_COMPONENT(DemoSpinner, Behaviour)
  float degreesPerSecond = 90.0f;
  void Update() override { transform()->Rotate(Vector3(0, degreesPerSecond * Time::deltaTime(), 0)); }
};

WL_REGISTER(DemoSpinner) { WL_FIELD(degreesPerSecond); }

}  // namespace wl
