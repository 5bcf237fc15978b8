// The routine and delayed-call scheduler behind Behaviour::StartCoroutine and Invoke.
#pragma once

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace wl {

class Scheduler {
 public:
  static Scheduler& Get();

  Coroutine Start(Behaviour* owner, Routine r);
  void Stop(Coroutine c);
  void StopAll(const Behaviour* owner);
  void StopEverything();

  enum class Pass { Frame, EndOfFrame, FixedUpdate };
  void Resume(Pass pass);
  int runningCount() const { return static_cast<int>(active_.size()); }
  // How many times any routine was resumed so far (tells whether routines ran in between).
  uint64_t resumeCount() const { return resumes_; }

  void Invoke(Behaviour* owner, std::string_view method, float delay, float rate);
  void CancelInvoke(const Behaviour* owner, const std::string_view* method);
  bool IsInvoking(const Behaviour* owner, std::string_view method) const;
  void RunInvokes();

  // Frees finished and stopped routines (called once per frame after the passes).
  void Collect();

  struct Entry {
    uint32_t generation = 0;
    bool used = false;
    bool running = false;  // inside a resume right now
    bool stopped = false;  // stop requested or finished
    WaitKind wait = WaitKind::None;
    Ticks wake = 0;
    int setFrame = 0;
    Routine::Handle top;
    Routine::Handle leaf;
    const Behaviour* owner = nullptr;
  };
  std::vector<Entry> entries_;

 private:
  void ResumeEntry(uint32_t slot);
  void Release(uint32_t slot);
  std::vector<uint32_t> active_;  // slots in start order
  std::vector<uint32_t> free_;
  bool needsCollect_ = false;
  uint64_t resumes_ = 0;

  struct Pending {
    Ref<Behaviour> owner;
    const Behaviour* ownerRaw = nullptr;
    const MethodInfo* method = nullptr;
    Ticks due = 0;
    Ticks rate = 0;  // 0: once
    bool cancelled = false;
  };
  std::vector<Pending> invokes_;
};

}  // namespace wl
