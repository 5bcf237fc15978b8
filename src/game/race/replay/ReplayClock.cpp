#include "game/race/replay/ReplayClock.h"

#include <cmath>

namespace wl {

namespace {

int64_t ToTicks(float seconds) {
  if (!std::isfinite(seconds)) return 0;
  return std::llround(static_cast<double>(seconds) * static_cast<double>(ReplayClock::kTicksPerSecond));
}

// A mark counts as passed within a millisecond, so a jump to it and a second jump move on.
constexpr float kMarkSlack = 0.001f;

}  // namespace

void ReplayClock::Reset(float durationSeconds) {
  end_ = durationSeconds > 0.0f ? ToTicks(durationSeconds) : 0;
  ticks_ = 0;
  speed_ = kNormalSpeed;
  playing_ = end_ > 0;
}

void ReplayClock::Advance(float realSeconds, bool slowMotion) {
  if (!(realSeconds > 0.0f) || realSeconds > 1e6f) return;
  // To whole thousands of ticks: a float's 1/60 s is a fraction of a tick off, and the speeds'
  // eighths of a thousand stay whole.
  AdvanceTicks((ToTicks(realSeconds) + 500) / 1000 * 1000, slowMotion);
}

void ReplayClock::AdvanceTicks(int64_t realTicks, bool slowMotion) {
  if (!playing_ || realTicks <= 0) return;
  ticks_ += realTicks * kSpeedQuarters[speed_] / (slowMotion ? 8 : 4);
  if (ticks_ >= end_) {
    ticks_ = end_;
    playing_ = false;
  }
}

void ReplayClock::Play() {
  // At the end, play starts over.
  if (ticks_ >= end_) ticks_ = 0;
  playing_ = end_ > 0;
}

void ReplayClock::TogglePlay() {
  if (playing_)
    Pause();
  else
    Play();
}

void ReplayClock::StepFrames(int frames) {
  playing_ = false;
  ticks_ += static_cast<int64_t>(frames) * kFrameTicks;
  if (ticks_ < 0) ticks_ = 0;
  if (ticks_ > end_) ticks_ = end_;
}

void ReplayClock::Seek(float seconds) {
  const int64_t t = ToTicks(seconds);
  ticks_ = t < 0 ? 0 : (t > end_ ? end_ : t);
}

void ReplayClock::SetSpeed(int index) { speed_ = index < 0 ? 0 : (index >= kSpeeds ? kSpeeds - 1 : index); }

float ReplayClock::NextMark(const Recording& rec, float now, bool gatesOnly) {
  for (const ReplayEvent& e : rec.events)
    if ((!gatesOnly || e.kind == ReplayEventKind::Gate) && e.time > now + kMarkSlack) return e.time;
  return now;
}

float ReplayClock::PreviousMark(const Recording& rec, float now, bool gatesOnly) {
  for (size_t k = rec.events.size(); k-- > 0;) {
    const ReplayEvent& e = rec.events[k];
    if ((!gatesOnly || e.kind == ReplayEventKind::Gate) && e.time < now - kMarkSlack) return e.time;
  }
  return now;
}

}  // namespace wl
