// Routines: C++20 coroutines that a behaviour starts and the engine resumes once per frame.
//
//   Routine Countdown() {
//     co_await WaitForSeconds(1.0f);   // game time; stands still at time scale 0
//     co_await NextFrame{};
//     co_await Other();                // nested routine, resumes when it ends
//   }
//   StartCoroutine(Countdown());
//
// Frames come from a pooled allocator, so starting and resuming routines in steady state
// allocates nothing from the heap.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace wl {

using Ticks = int64_t;

enum class WaitKind : uint8_t {
  None,         // runnable now (just started)
  NextFrame,    // next frame's routine pass
  GameTime,     // game clock reaches wake
  RealTime,     // unscaled clock reaches wake
  EndOfFrame,   // after drawing
  FixedUpdate,  // after the next physics step
  Child,        // a nested routine is running
};

namespace routine_detail {
void* PoolAlloc(size_t n);
void PoolFree(void* p, size_t n);
}  // namespace routine_detail

class Routine {
 public:
  struct promise_type {
    uint32_t slot = 0;  // scheduler slot this routine runs in
    std::coroutine_handle<promise_type> parent;
    std::coroutine_handle<promise_type> child;

    static void* operator new(size_t n) { return routine_detail::PoolAlloc(n); }
    static void operator delete(void* p, size_t n) { routine_detail::PoolFree(p, n); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it as a nested routine of the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() noexcept {}

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Handle of a running routine, returned by StartCoroutine. Tests false once it has ended.
struct Coroutine {
  uint32_t slot = 0;
  uint32_t generation = 0;
  bool running() const;
  explicit operator bool() const { return running(); }
};

namespace routine_detail {
void SetWait(Routine::Handle h, WaitKind kind, Ticks wake);
Ticks GameNow();
Ticks RealNow();
Ticks SecondsToTicks(double s);
}  // namespace routine_detail

// Waits a number of seconds of game time. A value type: keep one and await it many times.
struct WaitForSeconds {
  float seconds = 0;
  explicit WaitForSeconds(float s = 0) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    routine_detail::SetWait(h, WaitKind::GameTime, routine_detail::GameNow() + routine_detail::SecondsToTicks(seconds));
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds = 0;
  explicit WaitForSecondsRealtime(float s = 0) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    routine_detail::SetWait(h, WaitKind::RealTime, routine_detail::RealNow() + routine_detail::SecondsToTicks(seconds));
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { routine_detail::SetWait(h, WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { routine_detail::SetWait(h, WaitKind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { routine_detail::SetWait(h, WaitKind::FixedUpdate, 0); }
  void await_resume() const noexcept {}
};

// Waits until pred() is true, tested once per frame.
template <class Pred>
Routine WaitUntil(Pred pred) {
  while (!pred()) co_await NextFrame{};
}

}  // namespace wl
