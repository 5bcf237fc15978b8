// The mix as a player hears it, measured on what --audio-out writes: whole races through the
// executable (same file every run, peak and EBU R128 loudness, the engine following the speed),
// and small scenes for what a race cannot stage on cue (a rival crossing, a landing, ducking).
#include <ebur128.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "game/audio/BikeVoice.h"
#include "game/audio/MusicTracks.h"
#include "game/audio/SoundManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/physics/Buoyancy.h"
#include "platform/physics/Rigidbody.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

constexpr int kRate = 48000;
namespace fs = std::filesystem;

struct Wav {
  std::vector<float> left, right;  // -1..1
  int rate = 0;
  int peak = 0;  // largest magnitude of any sample
  double seconds() const { return rate > 0 ? static_cast<double>(left.size()) / rate : 0; }
};

Wav ReadWav(const std::string& path) {
  Wav w;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(b.size(), 44u) << path;
  if (b.size() < 44) return w;
  auto u16 = [&](size_t at) { return static_cast<unsigned>(b[at] | b[at + 1] << 8); };
  w.rate = static_cast<int>(u16(24) | u16(26) << 16);
  EXPECT_EQ(u16(22), 2u);
  EXPECT_EQ(u16(34), 16u);
  const size_t frames = (b.size() - 44) / 4;
  w.left.resize(frames);
  w.right.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    const auto l = static_cast<int16_t>(u16(44 + 4 * i)), r = static_cast<int16_t>(u16(46 + 4 * i));
    w.peak = std::max({w.peak, std::abs(static_cast<int>(l)), std::abs(static_cast<int>(r))});
    w.left[i] = l / 32768.0f;
    w.right[i] = r / 32768.0f;
  }
  return w;
}

// Integrated loudness (LUFS) of [from, to) seconds, by the library's meter.
double Loudness(const Wav& w, double from = 0, double to = 1e9) {
  ebur128_state* st = ebur128_init(2, static_cast<unsigned>(w.rate), EBUR128_MODE_I);
  const size_t a = static_cast<size_t>(from * w.rate), e = std::min(w.left.size(), static_cast<size_t>(to * w.rate));
  std::vector<float> inter;
  for (size_t i = a; i < e; ++i) inter.insert(inter.end(), {w.left[i], w.right[i]});
  ebur128_add_frames_float(st, inter.data(), inter.size() / 2);
  double lufs = -HUGE_VAL;
  ebur128_loudness_global(st, &lufs);
  ebur128_destroy(&st);
  return lufs;
}

double Rms(const std::vector<float>& x, double from, double to, int rate = kRate) {
  const size_t a = static_cast<size_t>(from * rate), e = std::min(x.size(), static_cast<size_t>(to * rate));
  double s = 0;
  for (size_t i = a; i < e; ++i) s += static_cast<double>(x[i]) * x[i];
  return e > a ? std::sqrt(s / static_cast<double>(e - a)) : 0;
}

// A one-pole low pass at `hz`, run `times` over.
std::vector<float> LowPass(std::vector<float> x, float hz, int times, int rate = kRate) {
  const float k = 1.0f - std::exp(-6.2831853f * hz / static_cast<float>(rate));
  for (int t = 0; t < times; ++t) {
    float y = 0;
    for (float& v : x) v = (y += k * (v - y));
  }
  return x;
}

// Rank correlation: a landing's splash in one window does not outweigh a run of windows.
std::vector<double> Ranks(const std::vector<double>& x) {
  std::vector<size_t> order(x.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
  std::vector<double> r(x.size());
  for (size_t i = 0; i < order.size(); ++i) r[order[i]] = static_cast<double>(i);
  return r;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = static_cast<double>(a.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

// The engine's note around `t`: the strongest period of the low band between 40 and 140 Hz
// (autocorrelation; the shortest lag close to the best, so an octave below does not win).
double Pitch(const std::vector<float>& low, double t) {
  constexpr int kDecimate = 8, kRateD = kRate / kDecimate;
  std::vector<double> x;
  const size_t a = static_cast<size_t>((t - 0.1) * kRate),
               e = std::min(low.size(), static_cast<size_t>((t + 0.1) * kRate));
  for (size_t i = a; i < e; i += kDecimate) x.push_back(low[i]);
  const int lo = kRateD / 140, hi = kRateD / 40;
  std::vector<double> r(static_cast<size_t>(hi) + 1, 0);
  double best = 0;
  for (int lag = lo; lag <= hi; ++lag) {
    double s = 0, e0 = 0, e1 = 0;
    for (size_t i = 0; i + static_cast<size_t>(lag) < x.size(); ++i) {
      s += x[i] * x[i + static_cast<size_t>(lag)];
      e0 += x[i] * x[i];
      e1 += x[i + static_cast<size_t>(lag)] * x[i + static_cast<size_t>(lag)];
    }
    r[static_cast<size_t>(lag)] = e0 > 0 && e1 > 0 ? s / std::sqrt(e0 * e1) : 0;
    best = std::max(best, r[static_cast<size_t>(lag)]);
  }
  for (int lag = lo; lag <= hi; ++lag)
    if (r[static_cast<size_t>(lag)] >= 0.9 * best) return static_cast<double>(kRateD) / lag;
  return 0;
}

// ---- Whole runs through the executable -----------------------------------------------------

class MixRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wl_mix_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  int Sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }
  void Seed(const std::string& data, const std::vector<std::pair<std::string, int>>& ints) {
    for (const auto& [k, v] : ints)
      ASSERT_EQ(
          Sh(std::string(WL_WAKELINE) + " prefs set " + k + " " + std::to_string(v) + " --int --data-dir " + data), 0);
  }
  // Runs a scripted race (mode, level) headless with the autopilot; returns the WAV's path.
  std::string Race(const std::string& name, int mode, int level, double seconds, const std::string& script,
                   const std::string& extra = "",
                   const std::string& config = WL_SOURCE_DIR "/tests/scripts/offline.json") {
    const std::string data = (dir_ / (name + "_data")).string();
    Seed(data, {{"Mode", mode},
                {"CurrentLevel", level},
                {"Coins", 1000},
                {"LevelsUnlockedWaypoints", 3},
                {"LevelsUnlockedRacing", 5}});
    const std::string wav = (dir_ / (name + ".wav")).string();
    const int rc = Sh(std::string(WL_WAKELINE) + " --headless --quiet --autopilot --scene game --data-dir " + data +
                      " --script " + script + " --seconds " + std::to_string(seconds) + " --config " + config +
                      " --audio-out " + wav + " " + extra);
    EXPECT_EQ(rc, 0) << name;
    return wav;
  }
  fs::path dir_;
};

TEST_F(MixRunTest, ARaceIsWrittenTheSameEveryTimeUnderTheCeilingAndAtItsLoudnessAsTheMenus) {
  const std::string script = WL_SOURCE_DIR "/tests/traces/racing.json";
  const std::string a = Race("a", 2, 5, 45, script), b = Race("b", 2, 5, 45, script);
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  const std::string ba((std::istreambuf_iterator<char>(fa)), {}), bb((std::istreambuf_iterator<char>(fb)), {});
  EXPECT_EQ(ba.size(), 44u + 45u * kRate * 4u);
  EXPECT_TRUE(ba == bb) << "two runs of the same script, seed and build wrote different files";

  const Wav race = ReadWav(a);
  EXPECT_EQ(race.rate, kRate);
  EXPECT_LE(race.peak, static_cast<int>(std::pow(10.0, -1.0 / 20.0) * 32768));  // -1 dBFS
  const double raceLufs = Loudness(race);
  EXPECT_GE(raceLufs, -18.0);
  EXPECT_LE(raceLufs, -14.0);

  // The menus from the first screen on, for as long.
  const std::string menuData = (dir_ / "menu_data").string(), menuWav = (dir_ / "menu.wav").string();
  ASSERT_EQ(Sh(std::string(WL_WAKELINE) + " --headless --quiet --seconds 30 --data-dir " + menuData +
               " --config " WL_SOURCE_DIR "/tests/scripts/offline.json --audio-out " + menuWav),
            0);
  const Wav menu = ReadWav(menuWav);
  EXPECT_LE(menu.peak, static_cast<int>(std::pow(10.0, -1.0 / 20.0) * 32768));
  EXPECT_NEAR(Loudness(menu), raceLufs, 2.0);
}

TEST_F(MixRunTest, TheEngineRisesInLevelAndPitchWithTheSpeedReading) {
  // Free ride from the start line with the music off: the autopilot opens the throttle at "Go".
  nlohmann::json steps = nlohmann::json::array();
  for (int i = 0; i < 45; ++i)
    steps.push_back({{"t", 3.3 + 0.2 * i}, {"dump", "VehiclePhysicsController"}, {"fields", {"speed"}}});
  steps.push_back({{"quit", true}});
  const std::string script = (dir_ / "speed.json").string(), trace = (dir_ / "speed.jsonl").string();
  std::ofstream(script) << nlohmann::json{{"steps", steps}}.dump();
  const std::string data = (dir_ / "e_data").string();
  ASSERT_EQ(Sh(std::string(WL_WAKELINE) + " prefs set Music 0 --float --data-dir " + data), 0);
  const Wav w = ReadWav(Race("e", 0, 0, 13, script, "--trace " + trace));

  std::vector<float> mono(w.left.size());
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (w.left[i] + w.right[i]);
  std::vector<float> band = LowPass(mono, 400, 2), floor = LowPass(mono, 30, 2), low = LowPass(mono, 140, 3);
  for (size_t i = 0; i < band.size(); ++i) band[i] -= floor[i];
  std::vector<double> speed, level, pitch;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    if (j.value("type", "") != "dump") continue;
    const double t = j["t"];
    speed.push_back(std::fabs(j["fields"]["speed"].get<double>()));
    level.push_back(Rms(band, t - 0.1, t + 0.1));
    pitch.push_back(Pitch(low, t));
  }
  ASSERT_EQ(speed.size(), 45u);
  ASSERT_GT(speed.back(), speed.front() + 20) << "the bike did not accelerate";
  EXPECT_GT(Correlation(Ranks(speed), Ranks(level)), 0.8);
  EXPECT_GT(Correlation(Ranks(speed), Ranks(pitch)), 0.8);
  EXPECT_GT(pitch.back(), 1.5 * pitch.front()) << pitch.front() << " Hz to " << pitch.back() << " Hz";
}

TEST_F(MixRunTest, PausingARaceSilencesItsSoundsUntilItGoesOn) {
  // Music off, so what is left is the race: the bikes, the water and the cues.
  const std::string script = (dir_ / "pause.json").string(), data = (dir_ / "p_data").string();
  std::ofstream(script)
      << R"({"steps": [{"t": 8, "click": "GameManager.Pause"}, {"t": 11, "click": "GameManager.Resume"},
    {"t": 14, "quit": true}]})";
  ASSERT_EQ(Sh(std::string(WL_WAKELINE) + " prefs set Music 0 --float --data-dir " + data), 0);
  const Wav w = ReadWav(Race("p", 2, 5, 14, script));
  const double racing = Rms(w.left, 6.5, 8.0), paused = Rms(w.left, 8.5, 11.0), again = Rms(w.left, 12.0, 13.5);
  ASSERT_GT(racing, 0.005);
  EXPECT_LT(paused, 0.1 * racing);
  EXPECT_GT(again, 0.5 * racing);
}

// The first time the trace shows `path` turned on, or -1.
double ShownAt(const std::string& trace, const std::string& path) {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("type", "") == "active" && j.value("path", "") == path && j.value("active", false))
      return j["t"].get<double>();
  }
  return -1;
}

TEST_F(MixRunTest, TheResultPanelDucksARecordedRaceAndAnAdCardOverItSilencesIt) {
  // Through the menus to checkpoint level 0 (the ads are set up there), driven to its end with
  // the music off; then the same run again with the double-reward video opened over the result
  // panel. The engines and the water live in the low band, the panel's coin chimes above it.
  const std::string config = (dir_ / "ads.json").string();
  std::ofstream(config) << R"({"adFill.admob": "0", "adVideoSeconds": 3, "reachability": "local"})";
  auto run = [&](const std::string& name, nlohmann::json more, const std::string& extra) {
    nlohmann::json steps = nlohmann::json::array({{{"t", 1}, {"click", "MainMenu.AcceptPolicy"}},
                                                  {{"after", 0.2}, {"click", "MainMenu.Play"}},
                                                  {{"after", 0.2}, {"click", "ModeSelection.SelectMode"}, {"arg", 1}},
                                                  {{"after", 0.5}, {"click", "LevelSelection.SelectLevel"}, {"arg", 0}},
                                                  {{"after", 0.5}, {"click", "VehicleSelection.Continue"}}});
    for (auto& step : more) steps.push_back(step);
    const std::string script = (dir_ / (name + ".json")).string(), data = (dir_ / (name + "_data")).string(),
                      wav = (dir_ / (name + ".wav")).string();
    std::ofstream(script) << nlohmann::json{{"steps", steps}}.dump();
    EXPECT_EQ(Sh(std::string(WL_WAKELINE) + " prefs set Music 0 --float --data-dir " + data), 0);
    EXPECT_EQ(Sh(std::string(WL_WAKELINE) + " --headless --quiet --autopilot --scene home --data-dir " + data +
                 " --script " + script + " --seconds 90 --config " + config + " --audio-out " + wav + " " + extra),
              0)
        << name;
    const Wav w = ReadWav(wav);
    std::vector<float> mono(w.left.size());
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (w.left[i] + w.right[i]);
    return LowPass(mono, 250, 3);
  };
  const std::string trace = (dir_ / "d.jsonl").string();
  const std::vector<float> low = run("d", nlohmann::json::array(), "--trace " + trace);
  const double panel = ShownAt(trace, "Canvas/CompletePanel");
  ASSERT_GT(panel, 10) << "the level did not end within the run";
  ASSERT_LT(panel + 8, static_cast<double>(low.size()) / kRate);
  const double racing = Rms(low, panel - 6, panel - 4), under = Rms(low, panel + 1, panel + 3);
  ASSERT_GT(racing, 0.003);
  EXPECT_LT(under, 0.5 * racing) << "the race is not set back under the result panel";
  EXPECT_GT(under, 0.005 * racing) << "the race is not heard at all under the result panel";

  // The same run, the same up to the panel: the video plays from 1 s after it, for 3 s.
  const std::vector<float> ad = run(
      "v",
      {{{"t", panel + 1.0}, {"click", "GameManager.DoubleReward"}}, {{"after", 3.4}, {"click", "HouseAdCard.Close"}}},
      "");
  EXPECT_NEAR(Rms(ad, panel - 6, panel - 4), racing, 0.01 * racing) << "the two runs differ before the panel";
  const double card = Rms(ad, panel + 1.5, panel + 4.0), after = Rms(ad, panel + 5.5, panel + 7.0);
  EXPECT_LT(card, 0.1 * under) << "the race goes on under the ad card";
  EXPECT_GT(after, 0.5 * under) << "the race did not come back after the card";
}

// ---- Small scenes, recorded in-process ------------------------------------------------------

class MixSceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    wav_ = (dir_ / "mix.wav").string();
    std::string err;
    ASSERT_TRUE(AudioMixer::Get().BeginCapture(wav_, err)) << err;
  }
  void TearDown() override {
    BikeVoice::SetRaceOver(false);
    AudioListener::pause = false;
    Time::SetTimeScale(1.0f);
    std::string err;
    AudioMixer::Get().EndCapture(err);
    EngineTest::TearDown();
  }
  Wav Recorded() {
    std::string err;
    EXPECT_TRUE(AudioMixer::Get().EndCapture(err)) << err;
    return ReadWav(wav_);
  }
  double Now() const { return Time::ToSeconds(Time::unscaledTicks()); }
  std::string wav_;
};

TEST_F(MixSceneTest, ARivalCrossingInFrontPansAcrossIsLoudestClosestAndDropsInPitchAsItPasses) {
  // No player's bike: the listener stands at the origin facing +z; the rival crosses ten units
  // in front, left to right, at a steady speed.
  std::string error;
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Rival", "position": [-40, 0, 10],
    "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"useGravity": false}},
      {"type": "BikeVoice"}]}]})",
                        &error))
      << error;
  auto* body = GameObject::Find("Rival")->GetComponent<Rigidbody>();
  for (int i = 0; i <= 180; ++i) {  // three seconds
    body->SetVelocity({80.0f / 3.0f, 0, 0});
    Frames(1);
  }
  const Wav w = Recorded();
  auto balance = [&](double from, double to) {
    const double l = Rms(w.left, from, to), r = Rms(w.right, from, to);
    return (r - l) / (r + l + 1e-9);  // -1 all left, 1 all right
  };
  EXPECT_LT(balance(0.2, 0.8), -0.5);
  EXPECT_NEAR(balance(1.4, 1.6), 0.0, 0.2);
  EXPECT_GT(balance(2.2, 2.8), 0.5);
  EXPECT_GT(Rms(w.left, 1.4, 1.6) + Rms(w.right, 1.4, 1.6), 1.5 * (Rms(w.left, 0.1, 0.3) + Rms(w.right, 0.1, 0.3)));
  std::vector<float> mono(w.left.size());
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (w.left[i] + w.right[i]);
  const std::vector<float> low = LowPass(mono, 140, 3);
  const double coming = Pitch(low, 0.5), going = Pitch(low, 2.5);
  EXPECT_GT(coming, 1.08 * going) << coming << " Hz coming, " << going << " Hz going";
  EXPECT_LT(coming, 1.3 * going);  // a small shift, not a siren
}

const char* kDropScene = R"({"objects": [
  {"name": "Sea", "position": [0, 0, 0], "components": [{"type": "Water"}]},
  {"name": "Bike", "position": [0, %HEIGHT%, 0], "components": [{"type": "Rigidbody"}, {"type": "Buoyancy"},
    {"type": "BikeVoice", "fields": {"player": true}}]}]})";

std::string DropScene(float height) {
  std::string s = kDropScene;
  s.replace(s.find("%HEIGHT%"), 8, std::to_string(height));
  return s;
}

TEST_F(MixSceneTest, ALandingSplashesWithinFiftyMillisecondsOfTheContactAsHardAsItLands) {
  std::string error;
  ASSERT_TRUE(LoadScene(DropScene(8.0f), &error)) << error;
  auto* buoy = GameObject::Find("Bike")->GetComponent<Buoyancy>();
  auto* voice = GameObject::Find("Bike")->GetComponent<BikeVoice>();
  double contact = -1;
  for (int i = 0; i < 150 && contact < 0; ++i) {
    const bool wasIn = buoy->inWater;
    Frames(1);
    if (buoy->inWater && !wasIn && Now() > 0.2) contact = Now() - Time::unscaledDeltaTime();
  }
  ASSERT_GT(contact, 0) << "the bike never reached the water";
  Frames(60);
  EXPECT_EQ(voice->splashes(), 1);
  const Wav w = Recorded();
  // The splash is broadband noise: the first 5 ms window whose high band is four times the
  // level just before the fall ended.
  std::vector<float> mono(w.left.size());
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (w.left[i] + w.right[i]);
  std::vector<float> high = mono, smooth = LowPass(mono, 1500, 2);
  for (size_t i = 0; i < high.size(); ++i) high[i] -= smooth[i];
  const double before = Rms(high, contact - 0.25, contact - 0.05);
  double onset = -1;
  for (double t = contact - 0.2; t < contact + 0.3 && onset < 0; t += 0.005)
    if (Rms(high, t, t + 0.005) > 4 * before + 1e-4) onset = t;
  ASSERT_GT(onset, 0) << "no splash heard";
  EXPECT_NEAR(onset, contact, 0.05);
}

TEST_F(MixSceneTest, PauseAndAnAdSilenceTheRaceAndTheResultPanelDucksIt) {
  std::string error;
  ASSERT_TRUE(LoadScene(DropScene(0.0f), &error)) << error;
  struct Phase {
    const char* what;
    float timeScale;
    bool adShown, raceOver;
    double share;  // of the race's level; tolerance below
  } phases[] = {{"racing", 1, false, false, 1.0},
                {"paused", 0, false, false, 0.0},
                {"ad card", 1, true, false, 0.0},
                {"result panel", 1, false, true, BikeVoice::kResultDuck},
                {"racing again", 1, false, false, 1.0}};
  std::vector<std::pair<double, double>> windows;
  for (const Phase& p : phases) {
    Time::SetTimeScale(p.timeScale);
    AudioListener::pause = p.adShown;
    BikeVoice::SetRaceOver(p.raceOver);
    Frames(60);  // the duck settles
    const double from = Now();
    Frames(30);
    windows.push_back({from, Now()});
  }
  const Wav w = Recorded();
  const double racing = Rms(w.left, windows[0].first, windows[0].second);
  ASSERT_GT(racing, 0.001);
  for (size_t i = 0; i < windows.size(); ++i) {
    const double share = Rms(w.left, windows[i].first, windows[i].second) / racing;
    EXPECT_NEAR(share, phases[i].share, 0.1) << phases[i].what;
  }
}

TEST_F(MixSceneTest, AKnockIsAsLoudAsTheImpact) {
  // The same bike (no player's: the listener stands at the origin) driven into a rock slowly,
  // then fast; each knock is measured against the engine just before it.
  std::string error;
  ASSERT_TRUE(LoadScene(R"({"objects": [
    {"name": "Rock", "position": [0, 0, 12], "components": [{"type": "BoxCollider", "fields": {"size": [8, 4, 2]}}]},
    {"name": "Bike", "position": [0, 0, 0], "components": [{"type": "BoxCollider"},
      {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BikeVoice"}]}]})",
                        &error))
      << error;
  auto* body = GameObject::Find("Bike")->GetComponent<Rigidbody>();
  auto* voice = GameObject::Find("Bike")->GetComponent<BikeVoice>();
  std::vector<double> contacts;
  for (float speed : {3.0f, 11.0f}) {
    body->MovePosition({0, 0, 0});
    body->SetVelocity({0, 0, speed});
    Frames(10);
    const int before = voice->hits();
    for (int i = 0; i < 300 && voice->hits() == before; ++i) {
      body->SetVelocity({0, 0, speed});
      Frames(1);
    }
    ASSERT_EQ(voice->hits(), before + 1) << "no knock at " << speed;
    contacts.push_back(Now());
    body->SetVelocity({0, 0, 0});
    Frames(40);
  }
  const Wav w = Recorded();
  auto knock = [&](double t) { return Rms(w.left, t - 0.02, t + 0.08) / (Rms(w.left, t - 0.4, t - 0.2) + 1e-6); };
  EXPECT_GT(knock(contacts[0]), 1.2) << "the slow knock is not heard";
  EXPECT_GT(knock(contacts[1]), 1.5 * knock(contacts[0]));
}

TEST_F(MixSceneTest, SandUnderTheHullScrapesAndTheScrapeStopsOffTheBeach) {
  // A bike run up a beach (a collider tagged "Sand"): the scrape comes on with the contact and
  // goes once the bike is back off it.
  std::string error;
  ASSERT_TRUE(LoadScene(R"({"objects": [
    {"name": "Beach", "tag": "Sand", "position": [0, 0, 12], "components": [{"type": "BoxCollider", "fields": {"size": [8, 4, 2]}}]},
    {"name": "Bike", "position": [0, 0, 0], "components": [{"type": "BoxCollider"},
      {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "VehiclePhysicsController", "fields": {"drivesHull": false}},
      {"type": "BikeVoice"}]}]})",
                        &error))
      << error;
  auto* body = GameObject::Find("Bike")->GetComponent<Rigidbody>();
  auto* voice = GameObject::Find("Bike")->GetComponent<BikeVoice>();
  Frames(10);
  EXPECT_FLOAT_EQ(voice->scrapeLevel(), 0.0f);
  float most = 0;
  for (int i = 0; i < 120; ++i) {
    body->SetVelocity({0, 0, 10});
    Frames(1);
    most = std::max(most, voice->scrapeLevel());
  }
  EXPECT_GT(most, 0.1f) << "no scrape on the sand";
  body->MovePosition({0, 0, -30});
  body->SetVelocity({0, 0, 0});
  Frames(150);
  EXPECT_LT(voice->scrapeLevel(), 0.01f) << "the scrape goes on off the beach";
}

// ---- Music ------------------------------------------------------------------------------------

double Similarity(const float* a, const float* b, size_t n, size_t stride) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; i += stride) {
    ab += static_cast<double>(a[i]) * b[i];
    aa += static_cast<double>(a[i]) * a[i];
    bb += static_cast<double>(b[i]) * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST(MusicTest, EveryTrackRunsTwoMinutesWithoutARepeatedBarAndTheMenusSoundApartFromTheRaces) {
  std::vector<std::vector<float>> tracks;
  for (int k = 0; k < music::kTracks; ++k) tracks.push_back(music::Compose(k));
  const auto minute = static_cast<size_t>(60 * music::kRate);
  for (int k = 0; k < music::kTracks; ++k) {
    SCOPED_TRACE(music::TrackName(k));
    const std::vector<float>& t = tracks[static_cast<size_t>(k)];
    ASSERT_GE(t.size(), 2 * minute);
    // A loop shorter than two minutes would bring a bar back sample for sample.
    const auto bar = static_cast<size_t>(music::BarSeconds(k) * music::kRate);
    const size_t bars = 2 * minute / bar;
    double worst = 0;
    for (size_t i = 0; i < bars; ++i)
      for (size_t j = i + 1; j < bars; ++j) worst = std::max(worst, Similarity(&t[i * bar], &t[j * bar], bar, 4));
    EXPECT_LT(worst, 0.98);
    float peak = 0;
    for (float v : t) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.5f);
    EXPECT_LE(peak, 1.0f);
  }
  // The same piece under another name would match itself; different pieces do not.
  for (int k = 1; k < music::kTracks; ++k)
    EXPECT_LT(std::fabs(Similarity(tracks[0].data(), tracks[static_cast<size_t>(k)].data(), minute / 2, 4)), 0.3) << k;
  EXPECT_EQ(music::Compose(2), tracks[2]);  // made the same way every time
}

// How closely any stretch of `in` matches the `seconds` of `of` that start at `from` (1: the
// same samples), over every shift from `minLag` on: the envelopes find the likely shifts, the
// samples (at 6 kHz) decide. A loop shows as a match at its length.
double BestMatch(const std::vector<float>& of, const std::vector<float>& in, double from, double seconds,
                 double minLag) {
  constexpr int kStep = 8, kRateD = kRate / kStep, kFrame = kRateD / 50;  // 20 ms frames
  auto decimate = [](const std::vector<float>& x) {
    const std::vector<float> lo = LowPass(x, 2000, 3);
    std::vector<float> d;
    for (size_t i = 0; i < lo.size(); i += kStep) d.push_back(lo[i]);
    return d;
  };
  auto envelope = [](const std::vector<float>& d) {
    std::vector<double> e;
    for (size_t i = 0; i + kFrame <= d.size(); i += kFrame) {
      double s = 0;
      for (size_t k = i; k < i + kFrame; ++k) s += static_cast<double>(d[k]) * d[k];
      e.push_back(std::sqrt(s / kFrame));
    }
    return e;
  };
  const std::vector<float> a = decimate(of), b = decimate(in);
  const std::vector<double> ea = envelope(a), eb = envelope(b);
  const auto a0 = static_cast<size_t>(from * 50), n = static_cast<size_t>(seconds * 50);
  const auto s0 = static_cast<size_t>(from * kRateD), sn = static_cast<size_t>(seconds * kRateD);
  if (a0 + n > ea.size()) return 1;  // too short to tell: counts as a repeat
  double best = 0;
  for (auto lag = static_cast<size_t>(minLag * 50); lag + n <= eb.size(); ++lag) {
    const std::vector<double> x(ea.begin() + static_cast<long>(a0), ea.begin() + static_cast<long>(a0 + n)),
        y(eb.begin() + static_cast<long>(lag), eb.begin() + static_cast<long>(lag + n));
    if (Correlation(x, y) < 0.9) continue;
    for (long k = -kFrame; k <= kFrame; ++k) {
      const long at = static_cast<long>(lag * kFrame) + k;
      if (at < 0 || static_cast<size_t>(at) + sn > b.size()) continue;
      best = std::max(best, Similarity(&a[s0], &b[static_cast<size_t>(at)], sn, 2));
    }
  }
  return best;
}

TEST_F(MixRunTest, RecordedMusicRunsTwoMinutesWithoutRepeatingAndTheMenusAndARaceSoundApart) {
  // The effects off, so the recordings hold the music alone: the menus from the first screen on,
  // and a free ride with its results after it.
  auto mono = [](const Wav& w) {
    std::vector<float> m(w.left.size());
    for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (w.left[i] + w.right[i]);
    return m;
  };
  const std::string menuData = (dir_ / "m_data").string(), menuWav = (dir_ / "m.wav").string();
  for (const std::string& d : {menuData, (dir_ / "r_data").string()})
    ASSERT_EQ(Sh(std::string(WL_WAKELINE) + " prefs set Effects 0 --float --data-dir " + d), 0);
  ASSERT_EQ(Sh(std::string(WL_WAKELINE) + " --headless --quiet --seconds 128 --data-dir " + menuData +
               " --config " WL_SOURCE_DIR "/tests/scripts/offline.json --audio-out " + menuWav),
            0);
  const std::string quiet = (dir_ / "quiet.json").string();
  std::ofstream(quiet) << R"({"steps": [{"t": 128, "quit": true}]})";
  const std::vector<float> menu = mono(ReadWav(menuWav)), race = mono(ReadWav(Race("r", 0, 0, 128, quiet)));
  ASSERT_GE(menu.size(), static_cast<size_t>(127 * kRate));
  ASSERT_GE(race.size(), static_cast<size_t>(127 * kRate));
  ASSERT_GT(Rms(menu, 5, 15), 0.01);
  ASSERT_GT(Rms(race, 5, 15), 0.01);
  // The first seconds come back nowhere in the next two minutes (a bar of the same tune played
  // again sounds alike but is not the same samples).
  EXPECT_LT(BestMatch(menu, menu, 4, 6, 6), 0.98) << "the menu music repeats within two minutes";
  EXPECT_LT(BestMatch(race, race, 4, 6, 6), 0.98) << "the race music repeats within two minutes";
  EXPECT_LT(BestMatch(menu, race, 4, 6, 0), 0.8) << "the menus and the race play the same music";
}

TEST_F(MixSceneTest, TheMusicCrossFadesFromTheMenusToTheRace) {
  const char* kMenu = R"({"objects": [{"name": "Sound", "components": [
    {"type": "SoundManager", "fields": {"bgAudioSource": {"ref": "music"}}}],
    "children": [{"id": "music", "name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "music", "loop": true}}]}]}]})";
  std::string error;
  ASSERT_TRUE(LoadScene(kMenu, &error, "menu")) << error;
  Frames(120);
  SoundManager* sm = SoundManager::instance.get();
  ASSERT_TRUE(sm);
  EXPECT_STREQ(sm->musicPlaying(), music::TrackName(music::kMenuTrack));
  const double changed = Now();
  ASSERT_TRUE(LoadScene(R"({"objects": []})", &error, "game")) << error;
  Frames(240);
  EXPECT_STREQ(sm->musicPlaying(), music::TrackName(music::RaceTrack(0)));
  const Wav w = Recorded();
  // No gap: every tenth of a second through the change carries the music.
  const double before = Rms(w.left, changed - 1.0, changed);
  for (double t = changed; t < changed + 3.0; t += 0.1)
    EXPECT_GT(Rms(w.left, t, t + 0.1), 0.25 * before) << "at " << t - changed << " s into the change";
}

// A windowed run makes the tracks on a helper thread while the frames go on (run under the
// thread sanitizer with the other threaded suites).
class MusicWorkerTest : public MixSceneTest {
 protected:
  void SetUp() override {
    MixSceneTest::SetUp();
    Application::SetHeadless(false);
  }
  void TearDown() override {
    Application::SetHeadless(true);
    MixSceneTest::TearDown();
  }
  // Frames until `track` plays; the frames the wait took.
  int FramesUntil(int track) {
    SoundManager* sm = SoundManager::instance.get();
    int frames = 0;
    for (; frames < 3000 && (!sm || std::string(sm->musicPlaying()) != music::TrackName(track)); ++frames) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      sm = SoundManager::instance.get();
    }
    return frames;
  }
};

TEST_F(MusicWorkerTest, AWindowedRunMakesTheNextTrackOnTheHelperWhileTheOldOnePlaysOn) {
  const char* kMenu = R"({"objects": [{"name": "Sound", "components": [
    {"type": "SoundManager", "fields": {"bgAudioSource": {"ref": "music"}}}],
    "children": [{"id": "music", "name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "music", "loop": true}}]}]}]})";
  std::string error;
  ASSERT_TRUE(LoadScene(kMenu, &error, "menu")) << error;
  ASSERT_LT(FramesUntil(music::kMenuTrack), 3000) << "the menu track was never made";
  ASSERT_TRUE(LoadScene(R"({"objects": []})", &error, "game")) << error;
  const int waited = FramesUntil(music::RaceTrack(0));
  ASSERT_LT(waited, 3000) << "the race track was never made";
  EXPECT_GT(waited, 1) << "the frame waited for the helper";
  // Back to the menus: that track is made already and comes at once.
  ASSERT_TRUE(LoadScene(kMenu, &error, "menu")) << error;
  EXPECT_LE(FramesUntil(music::kMenuTrack), 2);
}

}  // namespace
}  // namespace wl::test
