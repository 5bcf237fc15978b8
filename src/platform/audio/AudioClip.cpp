/*
 * Makes sound clips from code: sine tones, samples handed in, or recipes registered by name. A
 * recipe asked for through the asset loader is adopted at once and its samples are made by a
 * helper thread, while Synthesize makes them before it returns. Until ready_ is true the samples
 * belong to the thread that runs the recipe, so a caller that needs them goes through Wait or
 * FinishPending first. Recipes must be registered before a clip names them.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/audio/Synth.h"

namespace wl {

namespace {

using synth::kRate;
using synth::kTau;

struct Recipe {
  std::vector<float> (*make)();
  bool loopable;
};

// Named clips the game registered at start-up, and their names in order (the error lists them).
struct Recipes {
  std::map<std::string, Recipe> byName;
  std::vector<std::string> names;
};

Recipes& Registry() {
  static Recipes r;
  return r;
}

}  // namespace

// One helper thread that runs queued recipes in order and ends when the queue is empty.
struct ClipWorker {
  std::mutex mutex;
  std::condition_variable done;
  std::deque<AudioClip*> queue;
  std::thread thread;
  bool running = false;

  static ClipWorker& Get() {
    static ClipWorker w;
    return w;
  }
  ~ClipWorker() {
    // Destroying a joinable thread would end the program. The join lasts until the helper has
    // emptied the queue.
    if (thread.joinable()) thread.join();
  }
  // Called without the mutex, on a clip already taken off the queue, so that no second thread
  // picks it up and writes the same samples.
  static void Run(AudioClip* c) {
    c->samples_ = c->make_();
    c->make_ = nullptr;
  }
  void Submit(AudioClip* c, std::vector<float> (*make)()) {
    std::lock_guard<std::mutex> lock(mutex);
    c->make_ = make;
    c->ready_.store(false, std::memory_order_relaxed);
    queue.push_back(c);
    if (running) return;
    // Joining under the lock cannot deadlock: the helper clears running while holding the mutex
    // and does not take it again.
    if (thread.joinable()) thread.join();  // the last helper has finished: reap it
    running = true;
    thread = std::thread([this] { Loop(); });
  }
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!queue.empty()) {
      AudioClip* c = queue.front();
      queue.pop_front();
      // Unlocked while the recipe runs, so other clips can be queued or settled meanwhile.
      lock.unlock();
      Run(c);
      lock.lock();
      // The release store publishes the samples to a thread that sees ready_ true through an
      // acquire load. The clip may be destroyed from then on, so c is not touched again.
      c->ready_.store(true, std::memory_order_release);
      done.notify_all();
    }
    // Cleared under the same lock that found the queue empty, so a later Submit sees it and starts
    // a new helper; no clip is left waiting in between.
    running = false;
    done.notify_all();
  }
  // Makes sure `c` is done: takes it off the queue and runs it here if the helper has not begun.
  void Settle(const AudioClip* c) {
    std::unique_lock<std::mutex> lock(mutex);
    if (c->ready_.load(std::memory_order_acquire)) return;
    auto it = std::find(queue.begin(), queue.end(), c);
    if (it != queue.end()) {
      AudioClip* mine = *it;
      queue.erase(it);
      lock.unlock();
      Run(mine);
      lock.lock();
      mine->ready_.store(true, std::memory_order_release);
      return;
    }
    // Neither ready nor queued: another thread has taken the clip and is making it now.
    done.wait(lock, [c] { return c->ready_.load(std::memory_order_acquire); });
  }
  void FinishAll() {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [this] { return queue.empty() && !running; });
  }
};

AudioClip::~AudioClip() {
  // A clip that is queued or being made must be settled first, or the helper would write to freed
  // memory. One still in the queue is made here just to be dropped.
  if (!ready_.load(std::memory_order_acquire)) ClipWorker::Get().Settle(this);
}

void AudioClip::Wait() const { ClipWorker::Get().Settle(this); }

void AudioClip::FinishPending() { ClipWorker::Get().FinishAll(); }

void AudioClip::RegisterRecipe(const std::string& name, std::vector<float> (*make)(), bool loopable) {
  Recipes& r = Registry();
  // A name already known gets the new recipe and returns here, since the list of names is
  // unchanged. A new name rebuilds the list in the map's sorted order.
  if (!r.byName.insert_or_assign(name, Recipe{make, loopable}).second) return;
  r.names.clear();
  for (auto& [k, v] : r.byName) r.names.push_back(k);
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(const std::string& name, std::vector<float> samples, int frequency,
                                                  bool loopable) {
  auto clip = std::make_unique<AudioClip>();
  clip->frequency = frequency;
  clip->loopable = loopable;
  clip->SetName(name);
  clip->samples_ = std::move(samples);
  return clip;
}

const std::vector<std::string>& AudioClip::Names() { return Registry().names; }

std::unique_ptr<AudioClip> AudioClip::Synthesize(const std::string& name, std::string& error) {
  auto clip = std::make_unique<AudioClip>();
  clip->frequency = kRate;
  clip->SetName(name);
  if (name.rfind("tone:", 0) == 0) {
    float hz = 0, seconds = 0;
    char extra = 0;
    // The %c catches trailing text: "tone:440:2" converts two fields and passes, giving 2 * kRate
    // samples, while "tone:440:2s" converts three and is refused.
    if (std::sscanf(name.c_str(), "tone:%f:%f%c", &hz, &seconds, &extra) != 2 || hz <= 0 || hz > 20000 ||
        seconds <= 0 || seconds > 60) {
      error = "bad tone '" + name + "': expected tone:HZ:SECONDS (up to 20000 Hz and 60 s)";
      return nullptr;
    }
    clip->samples_.resize(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < clip->samples_.size(); ++i)
      clip->samples_[i] = 0.5f * std::sin(kTau * hz * static_cast<float>(i) / kRate);
    return clip;
  }
  auto it = Registry().byName.find(name);
  if (it == Registry().byName.end()) {
    std::string known;
    for (const std::string& n : Names()) known += (known.empty() ? "" : ", ") + n;
    error = "unknown sound '" + name + "' (" +
            (known.empty() ? "no named sounds are registered" : "the game's sounds are " + known) +
            ", or tone:HZ:SECONDS)";
    return nullptr;
  }
  clip->samples_ = it->second.make();
  clip->loopable = it->second.loopable;
  return clip;
}

// Scenes name their clips; the loader synthesises each once and the asset cache keeps it.
[[maybe_unused]] static const bool kClipLoader = [] {
  AssetRegistry::RegisterLoader("AudioClip", [](const std::string& ref, std::string& error) -> Asset* {
    auto it = Registry().byName.find(ref);
    if (it == Registry().byName.end()) {
      std::unique_ptr<AudioClip> c = AudioClip::Synthesize(ref, error);  // a tone, or the error
      return c ? AssetRegistry::Adopt(std::move(c)) : nullptr;
    }
    // A recipe: the helper thread makes it while the scene goes on loading.
    auto c = std::make_unique<AudioClip>();
    c->frequency = kRate;
    c->SetName(ref);
    c->loopable = it->second.loopable;
    AudioClip* raw = c.get();
    Asset* a = AssetRegistry::Adopt(std::move(c));
    // Submitted last, so the fields above are set before the helper can touch the clip. The raw
    // pointer had to be taken before the move emptied c.
    ClipWorker::Get().Submit(raw, it->second.make);
    return a;
  });
  return true;
}();

}  // namespace wl
