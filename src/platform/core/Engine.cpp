/*
 * Runs the game loop: it keeps the clocks, the dispatch list of behaviours with per-frame hooks,
 * the pending starts and the destroy queues, and Frame moves them on in a fixed order. Activation
 * takes a behaviour through Awake and OnEnable and queues its Start for a later pass. Disabling
 * only blanks a slot in the dispatch list, and destroy requests wait for FlushDestroyed, so
 * call-backs can ask for either while lists are being walked. Init sets up the state Frame relies
 * on; Shutdown takes it down. Time reads its values from this engine.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/core/Application.h"
#include "platform/core/Guarded.h"
#include "platform/core/Scheduler.h"
#include "platform/input/Input.h"

namespace wl {

int Screen::sleepTimeout = Screen::SystemSetting;
int Screen::width = 1280;
int Screen::height = 720;
bool Screen::fullScreen = false;
bool Screen::vSync = true;

// ---- Time ----
float Time::deltaTime() {
  Engine& e = Engine::Get();
  // During a physics step this is the step length, the same 0.02 that PhysicsStep receives, so
  // FixedUpdate code does not depend on the frame rate.
  return e.inPhysicsStep() ? 0.02f : static_cast<float>(ToSeconds(e.deltaTicks()));
}
float Time::unscaledDeltaTime() { return static_cast<float>(ToSeconds(Engine::Get().unscaledDeltaTicks())); }
float Time::time() {
  Engine& e = Engine::Get();
  // Follows the fixed clock inside a physics step, which advances evenly even when one frame runs
  // several steps.
  return static_cast<float>(ToSeconds(e.inPhysicsStep() ? e.fixedTicks() : e.gameTicks()));
}
float Time::unscaledTime() { return static_cast<float>(ToSeconds(Engine::Get().unscaledTicks())); }
float Time::fixedTime() { return static_cast<float>(ToSeconds(Engine::Get().fixedTicks())); }
int Time::frameCount() { return Engine::Get().frameCount(); }
float Time::timeScale() { return Engine::Get().timeScale(); }
void Time::SetTimeScale(float s) { Engine::Get().SetTimeScale(s); }
float Time::gameSpeed() { return Engine::Get().gameSpeed(); }
void Time::SetGameSpeed(float s) { Engine::Get().SetGameSpeed(s); }
int Time::targetFrameRate() { return Engine::Get().targetFrameRate(); }
void Time::SetTargetFrameRate(int fps) { Engine::Get().SetTargetFrameRate(fps); }
bool Time::inFixedTimeStep() { return Engine::Get().inPhysicsStep(); }
Ticks Time::gameTicks() { return Engine::Get().gameTicks(); }
Ticks Time::unscaledTicks() { return Engine::Get().unscaledTicks(); }
Ticks Time::FromSeconds(double s) {
  // Saturates far inside the tick range (sums of two stay valid); NaN counts as no time at all.
  constexpr double kLimit = static_cast<double>(INT64_MAX / 4);
  const double t = s * static_cast<double>(kTicksPerSecond);
  // Only NaN differs from itself. This and the limits are tested before llround, whose result is
  // unspecified for values that do not fit.
  if (!(t == t)) return 0;
  if (t >= kLimit) return INT64_MAX / 4;
  if (t <= -kLimit) return -(INT64_MAX / 4);
  return static_cast<Ticks>(std::llround(t));
}

// ---- Random ----
namespace {
// Shared by all Random calls, so every extra draw shifts the numbers that later callers get from
// the same seed.
std::mt19937_64& Rng() {
  static std::mt19937_64 r(0);
  return r;
}
}  // namespace
void Random::InitState(uint64_t seed) { Rng().seed(seed); }
// Keeps the top 24 bits, which a float holds exactly, and divides by the largest such value; both
// 0 and 1 can come out.
float Random::value() { return static_cast<float>(Rng()() >> 40) / static_cast<float>((1ull << 24) - 1); }
float Random::Range(float a, float b) { return a + (b - a) * value(); }
// The upper bound is excluded: Range(0, 3) gives 0, 1 or 2. An empty or reversed range returns a
// without drawing a number.
int Random::Range(int a, int b) {
  if (b <= a) return a;
  return a + static_cast<int>(Rng()() % static_cast<uint64_t>(b - a));
}

// ---- Engine ----
Engine& Engine::Get() {
  static Engine e;
  return e;
}

void Engine::Init(const EngineConfig& cfg) {
  // A second Init first tears down the running game, so its objects still get their OnDisable and
  // OnDestroy.
  if (initialized_) Shutdown();
  config_ = cfg;
  if (config_.fps <= 0) config_.fps = 60;
  initialized_ = true;
  frameCount_ = 0;
  gameTicks_ = unscaledTicks_ = deltaTicks_ = unscaledDeltaTicks_ = fixedTicks_ = fixedAccumulator_ = 0;
  timeScale_ = 1.0f;
  gameSpeed_ = 1.0f;
  covered_ = false;
  targetFrameRate_ = -1;
  Random::InitState(cfg.seed);
  Input::Reset();
  // Props destroyed mid-race (a smashed barrel and its pieces) queue here; room made now means
  // queuing them allocates nothing. The batch is swapped with the queue, so both get it.
  destroyQueue_.reserve(256);
  destroyBatch_.reserve(256);
  timedDestroys_.reserve(128);
  // Scratch lists for a few nesting levels, with room for a prop's behaviours.
  while (scratch_.size() < 4) scratch_.emplace_back().reserve(256);
  auto persistent = std::make_unique<Scene>();
  persistent->name_ = "DontDestroyOnLoad";
  persistent->persistent_ = true;
  persistent->loaded_ = true;
  scenes_.clear();
  // The persistent scene goes in first, which is why Shutdown's backward walk reaches it last.
  scenes_.push_back(std::move(persistent));
  activeScene_ = nullptr;
  // Systems hear of the start only now, when clocks, input and the persistent scene are ready.
  for (EngineSystem* s : systems_) s->EngineStarted();
}

void Engine::Shutdown() {
  if (!initialized_) return;
  // Destroys requested before shutdown go first, while their objects still exist.
  FlushDestroyed();
  // Destroy scenes newest first, then the persistent one.
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
    // Walks a copy, so a system may remove itself while being told.
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->SceneUnloading(**it);
    // Copied because DestroyGameObjectNow erases each root from roots_ as it goes.
    std::vector<GameObject*> roots = (*it)->roots_;
    for (GameObject* g : roots) DestroyGameObjectNow(g);
  }
  // Catches destroys requested by the OnDisable and OnDestroy calls just made.
  FlushDestroyed();
  Scheduler::Get().StopEverything();
  for (EngineSystem* s : systems_) s->EngineStopping();
  scenes_.clear();
  Prefab::ClearCache();
  AssetRegistry::UnloadAll();
  activeScene_ = nullptr;
  enabled_.clear();
  pendingStart_.clear();
  destroyQueue_.clear();
  timedDestroys_.clear();
  pendingScene_ = -1;
  pendingAsync_.reset();
  initialized_ = false;
}

std::vector<Scene*> Engine::loadedScenes() const {
  std::vector<Scene*> v;
  for (auto& s : scenes_)
    if (s->loaded_) v.push_back(s.get());
  return v;
}

void Engine::AddSystem(EngineSystem* s) {
  systems_.push_back(s);
  // The stable sort keeps systems of equal order in the sequence they were added.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
}
void Engine::RemoveSystem(EngineSystem* s) { std::erase(systems_, s); }

void Engine::RegisterAwake(Behaviour*) {}

void Engine::NotifyEnabled(Behaviour* b) {
  // Bit 0 stands for FixedUpdate, bit 1 for Update and bit 2 for LateUpdate, matching the phase
  // numbers in RunUpdate.
  b->updatePhases_ = static_cast<uint8_t>(b->GetType().updatePhases);
  // Colliders, renderers and the like have no per-frame hook: they never join the dispatch list.
  if (b->updateIndex_ < 0 && b->updatePhases_ != 0) {
    b->updateIndex_ = static_cast<int32_t>(enabled_.size());
    enabled_.push_back(b);
  }
  // Applies to behaviours without per-frame hooks too. The flag keeps one that is switched off and
  // on again before its Start from being queued twice.
  if (!b->started_ && !b->pendingStart_) {
    b->pendingStart_ = true;
    pendingStart_.push_back(b);
  }
}

void Engine::NotifyDisabled(Behaviour* b) {
  if (b->updateIndex_ >= 0) {
    // Blanked, not erased: RunUpdate may be walking the list, and the other behaviours' indices
    // must stay right. FlushDestroyed closes the gap later. A repeated call finds the index at -1
    // and does nothing.
    enabled_[b->updateIndex_] = nullptr;
    b->updateIndex_ = -1;
    enabledHoles_ = true;
  }
}

namespace {
// Lists parents before their children. With onlyActive an inactive object hides its whole subtree,
// but the ancestors of the starting object are not looked at.
void CollectBehaviours(GameObject* go, std::vector<Behaviour*>& out, bool onlyActive) {
  if (onlyActive && !go->activeSelf()) return;
  for (auto& c : go->components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.push_back(b);
  for (Transform* ch : go->transform()->children()) CollectBehaviours(ch->gameObject(), out, onlyActive);
}
}  // namespace

void Engine::RunPendingStarts() {
  if (pendingStart_.empty()) return;
  // Swap buffers so behaviours created by a Start wait for the next pass; capacity is kept, and
  // both buffers end up with the larger one.
  startBuffer_.clear();
  if (startBuffer_.capacity() < pendingStart_.capacity()) startBuffer_.reserve(pendingStart_.capacity());
  startBuffer_.swap(pendingStart_);
  for (Behaviour* b : startBuffer_) {
    b->pendingStart_ = false;
    // Things may have changed since queuing. One that is merely disabled is dropped here with its
    // flag cleared, so NotifyEnabled queues it again when it is next enabled.
    if (b->started_ || b->destroyRequested() || b->gameObject()->destroyRequested() || !b->enabledEffective_) continue;
    // Set before the call, so a Start that disables and re-enables its own behaviour does not
    // queue a second Start.
    b->started_ = true;
    Guarded(b, "Start", [&] { b->Start(); });
  }
  startBuffer_.clear();
}

void Engine::RunUpdate(int phase) {
  // The count is fixed up front: behaviours enabled during the pass are appended behind it and
  // wait for the next one. Indexing also survives the list being reallocated by such an append.
  const size_t n = enabled_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = enabled_[i];
    // A mask of 5 (binary 101) passes in phases 0 and 2 only. The state is checked again for each
    // entry because an earlier call-back in the same pass may have disabled or destroyed it.
    if (!b || !((b->updatePhases_ >> phase) & 1u) || !b->started_ || !b->enabledEffective_ ||
        b->gameObject()->destroyRequested())
      continue;
    switch (phase) {
      case 0: Guarded(b, "FixedUpdate", [&] { b->FixedUpdate(); }); break;
      case 1: Guarded(b, "Update", [&] { b->Update(); }); break;
      default: Guarded(b, "LateUpdate", [&] { b->LateUpdate(); }); break;
    }
  }
}

void Engine::Frame(Ticks unscaledDelta) {
  if (unscaledDelta < 0) unscaledDelta = 0;
  // Long stalls (a debugger, a slow load) count as at most a third of a second of play.
  const Ticks maxDelta = Time::kTicksPerSecond / 3;
  if (unscaledDelta > maxDelta) unscaledDelta = maxDelta;
  ++frameCount_;
  unscaledDeltaTicks_ = unscaledDelta;
  unscaledTicks_ += unscaledDelta;
  const double scale = static_cast<double>(timeScale_) * static_cast<double>(gameSpeed_);
  // At a scale of exactly 1 the ticks are taken as they are, without a round trip through double.
  // While covered, game time stands still but unscaled time has already advanced.
  deltaTicks_ = covered_       ? 0
                : scale == 1.0 ? unscaledDelta
                               : static_cast<Ticks>(std::llround(static_cast<double>(unscaledDelta) * scale));
  gameTicks_ += deltaTicks_;

  // 1. input
  Input::BeginFrame(static_cast<float>(Time::ToSeconds(unscaledDelta)));
  for (EngineSystem* s : systems_) s->BeginFrame();
  if (covered_) {
    // Only what is drawn over the app moves; a scene change asked for before waits.
    for (EngineSystem* s : systems_) s->Draw();
    FlushDestroyed();
    for (EngineSystem* s : systems_) s->EndFrame();
    return;
  }

  // 2. physics steps due
  fixedAccumulator_ += deltaTicks_;
  // Time short of a full step is carried over: with a step of 0.02 s and nothing carried in, a
  // delta of 0.05 s runs two steps and leaves 0.01 s for the next frame.
  while (fixedAccumulator_ >= Time::kFixedStepTicks) {
    fixedAccumulator_ -= Time::kFixedStepTicks;
    fixedTicks_ += Time::kFixedStepTicks;
    // While this is set, Time::deltaTime and Time::time answer with fixed-step values, for the
    // scheduler's FixedUpdate pass as well.
    inFixed_ = true;
    RunPendingStarts();
    RunUpdate(0);
    for (EngineSystem* s : systems_) s->PhysicsStep(0.02f);
    for (EngineSystem* s : systems_) s->DispatchPhysicsEvents();
    Scheduler::Get().Resume(Scheduler::Pass::FixedUpdate);
    inFixed_ = false;
  }

  // 3. every-frame call-backs
  RunPendingStarts();
  // The starts just before this also serve frames in which no physics step was due, and behaviours
  // enabled during the steps, so they get Start ahead of their first Update.
  RunUpdate(1);
  // 4. routines and delayed calls due
  Scheduler::Get().Resume(Scheduler::Pass::Frame);
  Scheduler::Get().RunInvokes();
  // 5. after-frame call-backs
  RunUpdate(2);
  // 6. drawing
  for (EngineSystem* s : systems_) s->Draw();
  // 7. end-of-frame routines
  Scheduler::Get().Resume(Scheduler::Pass::EndOfFrame);
  // 8. destruction
  if (!timedDestroys_.empty()) {
    // RequestDestroy with no delay never adds to timedDestroys_, so the list does not change under
    // this loop; handled entries are emptied and erased together afterwards.
    for (auto& td : timedDestroys_)
      if (td.due <= gameTicks_) {
        if (Object* o = td.obj.get()) RequestDestroy(o, 0.0f);
        td.obj.reset();
      }
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.obj; });
  }
  FlushDestroyed();
  for (EngineSystem* s : systems_) s->EndFrame();
  // 9. scene change
  ProcessSceneChange();
}

void Engine::RequestDestroy(Object* o, float delay) {
  if (!o) return;
  if (delay > 0.0f) {
    // The delay runs on game time, so it stretches with a low time scale and stands still while
    // covered. The object is not yet marked, and an immediate request can still overtake this one.
    timedDestroys_.push_back({Ref<Object>(o), gameTicks_ + Time::FromSeconds(delay)});
    return;
  }
  // Repeated requests are ignored, so an object enters the queue once.
  if (o->destroyRequested_) return;
  if (dynamic_cast<Transform*>(o)) {
    Debug::LogError("a Transform cannot be destroyed on its own; destroy its object");
    return;
  }
  o->destroyRequested_ = true;
  destroyQueue_.emplace_back(o);
}

void Engine::FlushDestroyed() {
  // Call-backs during a batch may request more destroys; those land in the emptied queue and are
  // handled by another round.
  while (!destroyQueue_.empty()) {
    destroyBatch_.clear();
    destroyBatch_.swap(destroyQueue_);
    for (auto& r : destroyBatch_)
      if (Object* o = r.get()) DestroyNow(o);
  }
  destroyBatch_.clear();
  // Closes the gaps left by NotifyDisabled while keeping the order: from [a, null, b] the list
  // becomes [a, b] and b's index goes from 2 to 1. The write position never passes the read
  // position, so no unread entry is overwritten.
  if (enabledHoles_) {
    size_t w = 0;
    for (Behaviour* b : enabled_) {
      if (!b) continue;
      b->updateIndex_ = static_cast<int32_t>(w);
      enabled_[w++] = b;
    }
    enabled_.resize(w);
    enabledHoles_ = false;
  }
}

void Engine::DestroyNow(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    DestroyGameObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    DestroyComponentNow(c, false);
  } else {
    delete o;  // a loose object (assets are owned by their cache and never queued)
  }
}

// With objectGoing set, the caller is about to delete the whole object, so the component stays in
// its list and the caller does the Collect.
void Engine::DestroyComponentNow(Component* c, bool objectGoing) {
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    if (b->enabledEffective_) {
      b->enabledEffective_ = false;
      NotifyDisabled(b);
      Guarded(b, "OnDisable", [&] { b->OnDisable(); });
    }
    // A behaviour that never had its Awake gets no OnDestroy either.
    if (b->awoken_) Guarded(b, "OnDestroy", [&] { b->OnDestroy(); });
    Scheduler::Get().StopAll(b);
    Scheduler::Get().CancelInvoke(b, nullptr);
    if (b->pendingStart_) {
      // Both buffers hold plain pointers, and one left behind would dangle once the component is
      // gone.
      std::erase(pendingStart_, b);
      std::erase(startBuffer_, b);
    }
    NotifyDisabled(b);
  }
  if (objectGoing) return;
  Scheduler::Get().Collect();
  GameObject* go = c->gameObject();
  auto& v = go->components_;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->get() == c) {
      v.erase(it);
      break;
    }
}

void Engine::DestroyGameObjectNow(GameObject* go) {
  go->destroyRequested_ = true;
  std::vector<Behaviour*>& bs = BorrowScratch();
  CollectBehaviours(go, bs, false);
  // A pass of its own, so OnDisable has run across the whole hierarchy before the first OnDestroy.
  for (Behaviour* b : bs)
    if (b->enabledEffective_) {
      b->enabledEffective_ = false;
      NotifyDisabled(b);
      Guarded(b, "OnDisable", [&] { b->OnDisable(); });
    }
  for (Behaviour* b : bs) DestroyComponentNow(b, true);
  ReturnScratch();
  Scheduler::Get().Collect();
  // Detach from the hierarchy or the scene's roots.
  Transform* t = go->transform();
  if (t->parent_) {
    std::erase(t->parent_->children_, t);
    t->parent_ = nullptr;
    t->MarkWorldDirty();
  } else if (go->scene_) {
    std::erase(go->scene_->roots_, go);
  }
  // Children first, then the object itself.
  struct Del {
    // Goes depth first, so each child is deleted before its parent; the child list is cleared only
    // after the walk over it has ended.
    static void Run(GameObject* g) {
      for (Transform* ch : g->transform()->children_) Run(ch->gameObject());
      g->transform()->children_.clear();
      delete g;
    }
  };
  Del::Run(go);
}

// Works as a stack: a nested call, such as an Awake that activates another hierarchy, gets the
// next list instead of overwriting this one. Each borrow needs its ReturnScratch, in reverse
// order.
std::vector<Behaviour*>& Engine::BorrowScratch() {
  if (scratchDepth_ == scratch_.size()) scratch_.emplace_back();
  auto& v = scratch_[scratchDepth_++];
  v.clear();
  return v;
}

void Engine::PrepareHierarchy(GameObject* go) {
  std::vector<Behaviour*>& bs = BorrowScratch();
  CollectBehaviours(go, bs, false);
  for (Behaviour* b : bs)
    if (!b->destroyRequested()) Guarded(b, "Prepare", [&] { b->Prepare(); });
  ReturnScratch();
}

void Engine::ActivateHierarchy(GameObject* go) {
  std::vector<Behaviour*>& bs = BorrowScratch();
  CollectBehaviours(go, bs, true);
  for (Behaviour* b : bs) {
    // The list was collected beforehand, so an earlier call-back may have destroyed or deactivated
    // this one since.
    if (b->destroyRequested() || !b->gameObject()->activeInHierarchy()) continue;
    if (!b->awoken_) {
      b->awoken_ = true;
      RegisterAwake(b);
      Guarded(b, "Awake", [&] { b->Awake(); });
    }
    // Checked after Awake, which may have disabled the behaviour or requested its destruction.
    // OnEnable follows directly, before the next behaviour in the list gets its Awake.
    if (b->enabled_ && !b->enabledEffective_ && !b->destroyRequested() && b->gameObject()->activeInHierarchy()) {
      b->enabledEffective_ = true;
      NotifyEnabled(b);
      Guarded(b, "OnEnable", [&] { b->OnEnable(); });
    }
  }
  ReturnScratch();
}

void Engine::DeactivateHierarchy(GameObject* go) {
  std::vector<Behaviour*>& bs = BorrowScratch();
  CollectBehaviours(go, bs, false);
  for (Behaviour* b : bs) {
    if (b->enabledEffective_) {
      b->enabledEffective_ = false;
      NotifyDisabled(b);
      Guarded(b, "OnDisable", [&] { b->OnDisable(); });
    }
    // Done for disabled behaviours as well, since their routines must not outlive the object being
    // active.
    Scheduler::Get().StopAll(b);
  }
  ReturnScratch();
}

void Engine::RequestSceneChange(int buildIndex, std::shared_ptr<AsyncOperation> async) {
  // Only notes the wish; Frame acts on it in its last step, and a later request in the same frame
  // replaces this one.
  pendingScene_ = buildIndex;
  pendingAsync_ = std::move(async);
}

void Destroy(Object* obj, float delay) { Engine::Get().RequestDestroy(obj, delay); }

}  // namespace wl
