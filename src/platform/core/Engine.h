// The engine loop. One frame, in this order:
//   1. input latched
//   2. physics steps due (each: pending starts, FixedUpdate, the world step, trigger/collision
//      dispatch, routines waiting for the physics step)
//   3. pending starts, then Update
//   4. routines due (next frame, game-time and real-time waits), then delayed calls due
//   5. LateUpdate
//   6. drawing (systems' Draw)
//   7. end-of-frame routines
//   8. destruction flush (timed destroys that fell due, then every Destroy of the frame)
//   9. a requested scene change
// While the app is covered (a full-screen advertisement over it, as a phone shows another app's
// screen), a frame runs only 1, the systems' BeginFrame, 6 and 8: the scenes get no frames, the
// game clock stands still and the time scale is left as it was.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace wl {

// A subsystem the loop drives (physics world, renderer, audio, UI). All hooks are optional.
// Modules add their system once (a static registrar may call Engine::Get().AddSystem); systems
// outlive Init/Shutdown cycles and reset their state in EngineStarted/EngineStopping.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void PhysicsStep(float /*dt*/) {}
  virtual void DispatchPhysicsEvents() {}
  virtual void BeginFrame() {}
  virtual void Draw() {}
  virtual void EndFrame() {}
  // Called before a scene's objects are destroyed on unload and after a scene has loaded.
  virtual void SceneUnloading(Scene& /*scene*/) {}
  virtual void SceneLoaded(Scene& /*scene*/) {}
  // Engine::Init finished / Engine::Shutdown is about to free everything (after the scenes went).
  virtual void EngineStarted() {}
  virtual void EngineStopping() {}
  // Lower runs first.
  virtual int order() const { return 0; }
};

struct EngineConfig {
  bool headless = true;
  int fps = 60;  // fixed frame rate of headless runs
  uint64_t seed = 0;
};

class Engine {
 public:
  static Engine& Get();

  void Init(const EngineConfig& cfg);
  // Destroys every object and scene, stops every routine. Safe to call twice.
  void Shutdown();
  bool initialized() const { return initialized_; }
  const EngineConfig& config() const { return config_; }

  // Runs one frame with the given unscaled frame time in ticks (headless: 1/fps).
  void Frame(Ticks unscaledDelta);
  void Frame() { Frame(Time::kTicksPerSecond / config_.fps); }

  void AddSystem(EngineSystem* s);
  void RemoveSystem(EngineSystem* s);

  // ---- Internals used by the core's own classes ----
  void RegisterAwake(Behaviour* b);
  void NotifyEnabled(Behaviour* b);
  void NotifyDisabled(Behaviour* b);
  void RequestDestroy(Object* o, float delay);
  void RequestSceneChange(int buildIndex, std::shared_ptr<AsyncOperation> async);
  bool inPhysicsStep() const { return inFixed_; }
  int frameCount() const { return frameCount_; }
  Ticks gameTicks() const { return gameTicks_; }
  Ticks unscaledTicks() const { return unscaledTicks_; }
  Ticks deltaTicks() const { return deltaTicks_; }
  Ticks unscaledDeltaTicks() const { return unscaledDeltaTicks_; }
  Ticks fixedTicks() const { return fixedTicks_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  // A second factor on the game clock that the time scale (pause, ads, slow motion) never
  // touches: the frame's game time is unscaled time x time scale x game speed.
  float gameSpeed() const { return gameSpeed_; }
  void SetGameSpeed(float s) { gameSpeed_ = s > 0 ? s : 1.0f; }
  // The app is covered by another screen (see the frame list above).
  bool covered() const { return covered_; }
  void SetCovered(bool c) { covered_ = c; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int f) { targetFrameRate_ = f; }
  std::vector<Scene*> loadedScenes() const;
  const std::vector<EngineSystem*>& systems() const { return systems_; }

  // Activation helpers used by GameObject and the loader.
  void PrepareHierarchy(GameObject* go);
  void ActivateHierarchy(GameObject* go);
  void DeactivateHierarchy(GameObject* go);
  void DestroyGameObjectNow(GameObject* go);

 private:
  friend class SceneManager;
  friend class GameObject;
  friend struct EngineInternal;  // the scene records and the destruction flush, for the rest of the core
  void RunPendingStarts();
  void RunUpdate(int phase);
  void ProcessSceneChange();
  // Destroyed objects are freed here (the frame's end, unloading, shutdown).
  void FlushDestroyed();
  void DestroyNow(Object* o);
  void DestroyComponentNow(Component* c, bool objectGoing);

  EngineConfig config_;
  bool initialized_ = false;
  bool inFixed_ = false;
  int frameCount_ = 0;
  Ticks gameTicks_ = 0, unscaledTicks_ = 0, deltaTicks_ = 0, unscaledDeltaTicks_ = 0;
  Ticks fixedTicks_ = 0, fixedAccumulator_ = 0;
  float timeScale_ = 1.0f;
  float gameSpeed_ = 1.0f;
  bool covered_ = false;
  int targetFrameRate_ = -1;

  std::vector<Behaviour*> enabled_;  // dispatch list; null holes compacted at frame end
  bool enabledHoles_ = false;
  std::vector<Behaviour*> pendingStart_;
  std::vector<Behaviour*> startBuffer_;
  // Weak handles: an object queued twice or freed with its parent is simply skipped.
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Object>> destroyBatch_;
  struct TimedDestroy {
    Ref<Object> obj;
    Ticks due;
  };
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<EngineSystem*> systems_;
  // Scratch lists for (de)activation and destruction, one per nesting level, kept between uses.
  std::deque<std::vector<Behaviour*>> scratch_;  // a deque: growing it keeps borrowed lists in place
  size_t scratchDepth_ = 0;
  std::vector<Behaviour*>& BorrowScratch();
  void ReturnScratch() { --scratchDepth_; }

  int pendingScene_ = -1;
  std::shared_ptr<AsyncOperation> pendingAsync_;

  // Scenes currently loaded (the persistent scene is first).
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
};

// Deterministic random numbers (seeded by --seed).
class Random {
 public:
  static void InitState(uint64_t seed);
  static float value();  // [0, 1]
  static float Range(float minInclusive, float maxInclusive);
  static int Range(int minInclusive, int maxExclusive);
};

}  // namespace wl
