// A routine whose caller wants its outcome: the runner started on the owner runs the given
// routine to its end, the routine leaves its value in `result`, and the caller waits for the
// runner, then reads `result`. A runner stopped early (its object switched off or destroyed)
// leaves `result` as it was, false for a bool.
#pragma once

#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace wl::promo {

template <class T>
class RoutineWithData {
 public:
  T result{};
  Coroutine coroutine;

  // `make` builds the routine, given where to leave its value.
  RoutineWithData(Behaviour* owner, const std::function<Routine(T*)>& make) {
    coroutine = owner->StartCoroutine(Run(make(&result)));
  }
  RoutineWithData(const RoutineWithData&) = delete;
  RoutineWithData& operator=(const RoutineWithData&) = delete;

  bool running() const { return coroutine.running(); }
  // Awaited by the caller: resumes it once the runner has ended.
  Routine Wait() {
    while (coroutine.running()) co_await NextFrame{};
  }

 private:
  static Routine Run(Routine r) { co_await r; }
};

}  // namespace wl::promo
