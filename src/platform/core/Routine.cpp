/*
 * Runs coroutines for behaviours, along with their delayed method calls, and recycles coroutine
 * frames through free lists. Start gives a routine a slot in entries_ and runs it to its first
 * wait; awaiters record the wait through SetWait, and Resume continues the entries that a pass
 * finds due. Nested routines share the slot of the outermost one, with leaf marking the innermost.
 * Ending or stopping only marks an entry, and Collect later destroys its frame. Delayed calls wait
 * separately in invokes_ until RunInvokes. Nothing here locks, so calls must come from one thread.
 */
#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Scheduler.h"

namespace wl {

// ---- Frame pool: size classes of 64 bytes up to 4 KiB, reused, never returned to the heap ----
namespace routine_detail {
namespace {
constexpr size_t kClass = 64;
constexpr size_t kClasses = 64;
struct FreeNode {
  FreeNode* next;
};
FreeNode* gFree[kClasses] = {};
}  // namespace

void* PoolAlloc(size_t n) {
  // Rounds up to whole classes: 65 bytes gives c = 2 and a 128-byte block, while 4097 gives 65 and
  // goes to the plain heap.
  size_t c = (n + kClass - 1) / kClass;
  if (c == 0 || c > kClasses) return ::operator new(n);
  if (FreeNode* f = gFree[c - 1]) {
    gFree[c - 1] = f->next;
    return f;
  }
  const size_t bytes = c * kClass;
  return ::operator new(bytes);
}

// The size picks the free list, so n must equal the size passed to PoolAlloc; otherwise a block
// could be handed out for a larger class than it holds.
void PoolFree(void* p, size_t n) {
  size_t c = (n + kClass - 1) / kClass;
  if (c == 0 || c > kClasses) {
    ::operator delete(p);
    return;
  }
  auto* f = static_cast<FreeNode*>(p);
  f->next = gFree[c - 1];
  gFree[c - 1] = f;
}

void SetWait(Routine::Handle h, WaitKind kind, Ticks wake) {
  auto& e = Scheduler::Get().entries_[h.promise().slot];
  e.wait = kind;
  e.wake = wake;
  // The Frame pass compares this with the current frame, so even a zero-second wait lasts until
  // the next frame.
  e.setFrame = Engine::Get().frameCount();
}
Ticks GameNow() { return Engine::Get().gameTicks(); }
Ticks RealNow() { return Engine::Get().unscaledTicks(); }
Ticks SecondsToTicks(double s) { return Time::FromSeconds(s); }
}  // namespace routine_detail

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  auto& e = Scheduler::Get().entries_[p.slot];
  // A nested routine hands control straight back to its parent in the same resume. Its own frame
  // stays suspended here until the Routine object that holds it is destroyed.
  if (p.parent) {
    auto parent = p.parent;
    parent.promise().child = {};
    e.leaf = parent;
    e.wait = WaitKind::None;
    return parent;
  }
  // The outermost frame cannot be freed while its resume is still on the stack, so it is only
  // marked; the no-op handle returns control to ResumeEntry.
  e.stopped = true;
  e.wait = WaitKind::None;
  return std::noop_coroutine();
}

// Rethrows to learn the type, then swallows the exception after logging. The routine then finishes
// normally, so an awaiting parent carries on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& ex) {
    Debug::LogError(std::string("routine failed: ") + ex.what());
  } catch (...) {
    Debug::LogError("routine failed");
  }
}

// Moves leaf to the nested routine, so later waits resume it and not the parent. Returning h_
// starts it at once, without waiting for a frame.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  uint32_t slot = parent.promise().slot;
  h_.promise().slot = slot;
  h_.promise().parent = parent;
  parent.promise().child = h_;
  auto& e = Scheduler::Get().entries_[slot];
  e.leaf = h_;
  e.wait = WaitKind::Child;
  return h_;
}

bool Coroutine::running() const {
  auto& en = Scheduler::Get().entries_;
  // Generation tells reuses of a slot apart: a first start gives 1, release makes it 2 and the
  // next start 3, so the old handle stays false.
  return slot < en.size() && en[slot].used && en[slot].generation == generation && !en[slot].stopped;
}

// ---- Scheduler ----

Scheduler& Scheduler::Get() {
  static Scheduler s;
  // Timers started mid-race (a barrel's break) queue here without growing the list.
  static const bool reserved = (s.invokes_.reserve(128), true);
  (void)reserved;
  return s;
}

Coroutine Scheduler::Start(Behaviour* owner, Routine r) {
  if (!r.valid()) return {};
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  Entry& e = entries_[slot];
  e.used = true;
  e.stopped = false;
  e.running = false;
  e.generation++;
  e.top = r.release();
  e.leaf = e.top;
  e.owner = owner;
  e.wait = WaitKind::None;
  e.top.promise().slot = slot;
  // Listed before the first run, so a StopAll made from inside the routine already finds it.
  active_.push_back(slot);
  Coroutine c{slot, e.generation};
  // Runs synchronously up to its first wait.
  ResumeEntry(slot);
  return c;
}

void Scheduler::ResumeEntry(uint32_t slot) {
  Entry& e = entries_[slot];
  // While this is set, Collect keeps the frame and Resume skips the entry, so an executing routine
  // is neither destroyed nor re-entered.
  e.running = true;
  ++resumes_;
  Routine::Handle h = e.leaf;
  h.resume();
  Entry& e2 = entries_[slot];  // the vector may have grown during the resume
  e2.running = false;
  if (e2.stopped) needsCollect_ = true;
}

// Only marks the entry, so a routine may stop itself and still run on to its next wait. A stale
// handle fails the generation test and does nothing.
void Scheduler::Stop(Coroutine c) {
  if (c.slot >= entries_.size()) return;
  Entry& e = entries_[c.slot];
  if (!e.used || e.generation != c.generation) return;
  e.stopped = true;
  needsCollect_ = true;
}

void Scheduler::StopAll(const Behaviour* owner) {
  for (uint32_t s : active_) {
    Entry& e = entries_[s];
    if (e.used && e.owner == owner) {
      e.stopped = true;
      needsCollect_ = true;
    }
  }
}

void Scheduler::StopEverything() {
  for (uint32_t s : active_) entries_[s].stopped = true;
  needsCollect_ = true;
  Collect();
  invokes_.clear();
}

void Scheduler::Release(uint32_t slot) {
  Entry& e = entries_[slot];
  Routine::Handle top = e.top;
  e.top = {};
  e.leaf = {};
  e.used = false;
  e.owner = nullptr;
  e.generation++;
  free_.push_back(slot);
  // Comes last, from a local copy: destructors in the frame may call the scheduler and grow
  // entries_, leaving e dangling.
  if (top) top.destroy();  // destroys nested routines held in its frame too
}

void Scheduler::Collect() {
  if (!needsCollect_) return;
  needsCollect_ = false;
  size_t w = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    uint32_t s = active_[i];
    Entry& e = entries_[s];
    if (e.stopped && !e.running) {
      Release(s);
    } else {
      // Stopped but still executing: keep it and leave the flag set, so a later Collect tries
      // again.
      if (e.stopped) needsCollect_ = true;
      active_[w++] = s;
    }
  }
  active_.resize(w);
}

void Scheduler::Resume(Pass pass) {
  const int frame = Engine::Get().frameCount();
  const Ticks game = Engine::Get().gameTicks();
  const Ticks real = Engine::Get().unscaledTicks();
  // Routines started during this pass lie beyond n and wait for a later one. The second loop bound
  // covers a list that shrinks meanwhile.
  size_t n = active_.size();
  for (size_t i = 0; i < n && i < active_.size(); ++i) {
    uint32_t s = active_[i];
    Entry& e = entries_[s];
    if (!e.used || e.stopped || e.running) continue;
    bool due = false;
    switch (pass) {
      case Pass::Frame:
        if (e.setFrame < frame) {
          due = e.wait == WaitKind::NextFrame || (e.wait == WaitKind::GameTime && game >= e.wake) ||
                (e.wait == WaitKind::RealTime && real >= e.wake);
        }
        break;
      case Pass::EndOfFrame: due = e.wait == WaitKind::EndOfFrame; break;
      case Pass::FixedUpdate: due = e.wait == WaitKind::FixedUpdate; break;
    }
    if (due) ResumeEntry(s);
  }
  Collect();
}

void Scheduler::Invoke(Behaviour* owner, std::string_view method, float delay, float rate) {
  const MethodInfo* m = owner->GetType().FindMethod(method);
  if (!m || m->arg != ArgKind::None) {
    Debug::LogError("Invoke: " + owner->GetType().name() + " has no operation " + std::string(method));
    return;
  }
  Pending p;
  p.owner = Ref<Behaviour>(owner);
  p.ownerRaw = owner;
  p.method = m;
  p.due = Engine::Get().gameTicks() + Time::FromSeconds(delay);
  p.rate = rate > 0 ? Time::FromSeconds(rate) : 0;
  invokes_.push_back(p);
}

// A null method cancels all of the owner's calls. Entries are only flagged, because RunInvokes may
// be iterating over the list; it erases them.
void Scheduler::CancelInvoke(const Behaviour* owner, const std::string_view* method) {
  for (auto& p : invokes_)
    if (p.ownerRaw == owner && (!method || p.method->name == *method)) p.cancelled = true;
}

bool Scheduler::IsInvoking(const Behaviour* owner, std::string_view method) const {
  for (auto& p : invokes_)
    if (!p.cancelled && p.ownerRaw == owner && p.method->name == method) return true;
  return false;
}

void Scheduler::RunInvokes() {
  if (invokes_.empty()) return;
  const Ticks now = Engine::Get().gameTicks();
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled || invokes_[i].due > now) continue;
    Behaviour* b = invokes_[i].owner.get();
    if (!b) {
      invokes_[i].cancelled = true;
      continue;
    }
    const MethodInfo* m = invokes_[i].method;
    // Rescheduled before the call, so the method can cancel its own repeat. Adding to due avoids
    // drift: with due 100, rate 10 and now 135 it runs once, becomes due at 110 and catches up one
    // call per run.
    if (invokes_[i].rate > 0)
      invokes_[i].due += invokes_[i].rate;
    else
      invokes_[i].cancelled = true;
    m->invoke(b, Arg{});  // may add invokes (vector may grow): index again afterwards
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Pending& p) { return p.cancelled; }),
                 invokes_.end());
}

}  // namespace wl
