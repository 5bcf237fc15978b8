// Audio: clips from registered recipes and tones, sources timed by the game clock, the mixer's
// output, and the sound device (dummy driver, or none at all).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/UiTest.h"

namespace wl::test {
namespace {

class AudioTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    EngineEvents::Get().soundPlayed.push_back([this](const std::string& c) { sounds.push_back(c); });
  }
  void TearDown() override {
    AudioListener::volume = 1.0f;
    UiTest::TearDown();
  }
  AudioClip* Clip(const std::string& name) {
    std::string err;
    auto* c = static_cast<AudioClip*>(AssetRegistry::Load("AudioClip", name, err));
    EXPECT_TRUE(c) << err;
    return c;
  }
  AudioSource* Source(const std::string& clip, bool loop = false) {
    auto* s = GameObject::Create("Source")->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = Clip(clip);
    s->loop = loop;
    return s;
  }
  // Peak of `frames` mono frames mixed now.
  static int Peak(int frames) {
    std::vector<int16_t> buf(static_cast<size_t>(frames));
    AudioMixer::Get().Render(buf.data(), frames, 1, 44100);
    int p = 0;
    for (int16_t v : buf) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
  }
  std::vector<std::string> sounds;
};

std::vector<float> Blip() { return std::vector<float>(441, 0.25f); }

TEST_F(AudioTest, ClipsComeFromRegisteredRecipesOrTones) {
  // The game registers its sounds the same way; a recipe's name turns into a clip that loads.
  AudioClip::RegisterRecipe("test-blip", Blip, true);
  const auto& names = AudioClip::Names();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "test-blip"), names.end());
  std::string err;
  auto blip = AudioClip::Synthesize("test-blip", err);
  ASSERT_TRUE(blip) << err;
  EXPECT_EQ(blip->frequency, 44100);
  EXPECT_EQ(blip->samples(), Blip());
  EXPECT_TRUE(blip->loopable);
  EXPECT_EQ(Clip("test-blip")->samples().size(), 441u);

  // Clips the asset cache hands out are made on a helper thread: asking for the samples waits for
  // them (or makes them at once), and they come out as the recipe makes them, whatever the order.
  static const auto ramp = [] {
    std::vector<float> v(20000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 97) / 97.0f;
    return v;
  };
  std::vector<AudioClip*> many;
  for (int i = 0; i < 6; ++i) {
    AudioClip::RegisterRecipe(
        "test-ramp-" + std::to_string(i), +[] { return ramp(); });
    many.push_back(Clip("test-ramp-" + std::to_string(i)));
  }
  for (auto it = many.rbegin(); it != many.rend(); ++it) EXPECT_EQ((*it)->samples(), ramp());
  AudioClip::RegisterRecipe(
      "test-ramp-last", +[] { return ramp(); });
  AudioClip* last = Clip("test-ramp-last");
  AudioClip::FinishPending();
  EXPECT_FLOAT_EQ(last->length(), 20000.0f / 44100.0f);

  auto tone = AudioClip::Synthesize("tone:440:0.5", err);
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->samples().size(), 22050u);
  EXPECT_FALSE(tone->loopable);
  for (const char* bad : {"tone:440", "tone:0:1", "tone:440:0.5x", "tone:440:600"}) {
    err.clear();
    EXPECT_FALSE(AudioClip::Synthesize(bad, err)) << bad;
    EXPECT_NE(err.find("tone:HZ:SECONDS"), std::string::npos) << err;
  }
  // A scene naming a sound nobody registered fails to load and lists the ones there are.
  std::string loadError;
  EXPECT_FALSE(
      LoadScene(R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "fields": {"clip": "kazoo"}}]}]})",
                &loadError));
  EXPECT_NE(loadError.find("kazoo"), std::string::npos) << loadError;
  EXPECT_NE(loadError.find("test-blip"), std::string::npos) << loadError;
}

TEST_F(AudioTest, SourcesPlayForTheClipsLengthAtTheirPitch) {
  AudioSource* s = Source("tone:440:0.5");
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(sounds, std::vector<std::string>{"tone:440:0.5"});
  Frames(29);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 29.0f / 60.0f, 1e-4f);
  Frames(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(AudioMixer::Get().activeVoices(), 0);  // the voice went with it

  s->pitch = 2.0f;
  s->Play();
  Frames(15);
  EXPECT_FALSE(s->isPlaying());

  s->pitch = 1.0f;
  s->loop = true;
  s->Play();
  Frames(100);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), std::fmod(100.0f / 60.0f, 0.5f), 1e-3f);
  s->Pause();
  Frames(10);
  EXPECT_FALSE(s->isPlaying());
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());

  // One-shots play over the clip and end on their own; Stop ends everything.
  s->PlayOneShot(Clip("tone:880:0.25"));
  s->PlayOneShot(Clip("tone:1320:0.3"));
  EXPECT_EQ(s->oneShotsPlaying(), 2);
  Frames(16);  // the first (0.25 s) is over, the second (0.3 s) not yet
  EXPECT_EQ(s->oneShotsPlaying(), 1);
  s->PlayOneShot(Clip("tone:1320:0.3"));
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotsPlaying(), 0);
  EXPECT_EQ(AudioMixer::Get().activeVoices(), 0);

  // A switched-off source plays nothing; switched on, it starts its clip if told to on awake.
  s->SetEnabled(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(LogContains("cannot play while switched off"));
  s->playOnAwake = true;
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());
  s->clip = nullptr;
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(LogContains("Play without a clip"));
}

TEST_F(AudioTest, MixerOutputFollowsVolumeMasterVolumeAndPitch) {
  AudioSource* s = Source("tone:1000:0.1");
  s->Play();
  Frames(1);  // the frame hands the source's settings to the mixer
  const int full = Peak(441);
  EXPECT_NEAR(full, 0.5 * 32767, 400);  // the tone's own amplitude
  struct Case {
    float volume, master;
    bool mute;
    float share;
  } cases[] = {
      {0.5f, 1.0f, false, 0.5f}, {1.0f, 0.25f, false, 0.25f}, {0.5f, 0.5f, false, 0.25f}, {1.0f, 1.0f, true, 0.0f}};
  for (const Case& c : cases) {
    s->volume = c.volume;
    AudioListener::volume = c.master;
    s->mute = c.mute;
    s->Play();
    Frames(1);
    EXPECT_NEAR(Peak(441), full * c.share, 400) << c.volume << " " << c.master << " " << c.mute;
  }

  // Twice the pitch gets through the clip in half the samples.
  AudioMixer& mx = AudioMixer::Get();
  mx.StopAll();
  AudioMixer::VoiceId v = mx.Start(Clip("tone:1000:0.1"), false, 1.0f, 2.0f);
  std::vector<int16_t> buf(4410);
  mx.Render(buf.data(), 4410, 1, 44100);
  EXPECT_FALSE(mx.IsPlaying(v));
  EXPECT_NE(*std::max_element(buf.begin(), buf.begin() + 2000), 0);
  EXPECT_TRUE(std::all_of(buf.begin() + 2210, buf.end(), [](int16_t x) { return x == 0; }));

  // Out of voices, one-shots give way before a loop does.
  AudioMixer::VoiceId loop = mx.Start(Clip("tone:55:1"), true, 1.0f, 1.0f);
  for (int i = 0; i < AudioMixer::kVoices + 10; ++i) mx.Start(Clip("tone:880:0.25"), false, 1.0f, 1.0f);
  EXPECT_EQ(mx.activeVoices(), AudioMixer::kVoices);
  EXPECT_TRUE(mx.IsPlaying(loop));
  mx.StopAll();
}

// 16-bit stereo samples of a WAV file the mixer wrote, after checking its header says so.
std::vector<int16_t> ReadWav(const std::string& path, int* rate = nullptr) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_TRUE(f) << path;
  if (!f) return {};
  std::vector<unsigned char> bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(f);
  auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
  auto u16 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  EXPECT_GE(bytes.size(), 44u);
  if (bytes.size() < 44) return {};
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), bytes.size() - 8);
  EXPECT_EQ(u16(20), 1);   // PCM
  EXPECT_EQ(u16(22), 2);   // stereo
  EXPECT_EQ(u16(34), 16);  // bits
  EXPECT_EQ(u32(40), bytes.size() - 44);
  if (rate) *rate = static_cast<int>(u32(24));
  std::vector<int16_t> out((bytes.size() - 44) / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(u16(44 + 2 * i));
  return out;
}

TEST_F(AudioTest, PanPlacesAVoiceAndTheLimiterHoldsTheCeiling) {
  AudioMixer& mx = AudioMixer::Get();
  struct Case {
    float pan, left, right;  // expected share of the voice's level on each side
  } cases[] = {{0.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 1.0f}};
  std::vector<int16_t> buf(2 * 441);
  for (const Case& c : cases) {
    mx.StopAll();
    mx.Start(Clip("tone:1000:0.1"), false, 0.8f, 1.0f, 0.0, c.pan);
    mx.Render(buf.data(), 441, 2, 44100);
    int l = 0, r = 0;
    for (size_t i = 0; i < buf.size(); i += 2) {
      l = std::max(l, std::abs(static_cast<int>(buf[i])));
      r = std::max(r, std::abs(static_cast<int>(buf[i + 1])));
    }
    EXPECT_NEAR(l, 0.4 * 32767 * c.left, 300) << c.pan;
    EXPECT_NEAR(r, 0.4 * 32767 * c.right, 300) << c.pan;
  }
  // Eight voices in phase would sum to four times full scale; the mix stays under -1 dBFS, and
  // still rises with what goes in (a bend, not a wall).
  mx.StopAll();
  for (int i = 0; i < 8; ++i) mx.Start(Clip("tone:1000:0.1"), false, 1.0f, 1.0f);
  mx.Render(buf.data(), 441, 2, 44100);
  const int peak = std::abs(static_cast<int>(*std::max_element(buf.begin(), buf.end(), [](int16_t a, int16_t b) {
    return std::abs(static_cast<int>(a)) < std::abs(static_cast<int>(b));
  })));
  EXPECT_LE(peak, static_cast<int>(AudioMixer::kCeiling * 32767) + 1);
  EXPECT_GT(peak, static_cast<int>(0.85 * 32767));
  mx.StopAll();
}

TEST_F(AudioTest, HeadlessCaptureFollowsTheGameClock) {
  const std::string path = ::testing::TempDir() + "wl_capture_" + std::to_string(::getpid()) + ".wav";
  AudioMixer& mx = AudioMixer::Get();
  std::string err;
  ASSERT_TRUE(mx.BeginCapture(path, err)) << err;
  std::string again;
  EXPECT_FALSE(mx.BeginCapture(path, again));
  AudioSource* s = Source("tone:1000:0.25");
  s->panStereo = -1.0f;
  s->Play();
  Frames(30);  // half a second at 60 frames a second
  ASSERT_TRUE(mx.EndCapture(err)) << err;
  int rate = 0;
  std::vector<int16_t> pcm = ReadWav(path, &rate);
  EXPECT_EQ(rate, AudioMixer::kCaptureRate);
  // Every frame's share, to the sample: 30 frames of 1/60 s at 48 kHz.
  EXPECT_EQ(pcm.size(), 2u * 24000u);
  int left = 0, right = 0, tail = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const bool inTone = i / 2 < 12000 - 480;  // the clip is a quarter of a second
    (inTone ? left : tail) = std::max(inTone ? left : tail, std::abs(static_cast<int>(pcm[i])));
    right = std::max(right, std::abs(static_cast<int>(pcm[i + 1])));
  }
  EXPECT_GT(left, 10000);
  EXPECT_EQ(right, 0);
  EXPECT_EQ(tail, 0);
  std::filesystem::remove(path);

  EXPECT_FALSE(mx.BeginCapture("/nonexistent-folder/x.wav", err));
  EXPECT_NE(err.find("/nonexistent-folder/x.wav"), std::string::npos) << err;
}

class AudioDeviceTest : public AudioTest {
 protected:
  void SetUp() override {
    const char* d = std::getenv("SDL_AUDIODRIVER");
    saved_ = d ? d : "";
    hadDriver_ = d != nullptr;
    AudioTest::SetUp();
  }
  void TearDown() override {
    AudioTest::TearDown();
    if (hadDriver_)
      setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }
  void StartWindowed(const char* driver) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    EngineConfig cfg;
    cfg.headless = false;
    Engine::Get().Init(cfg);
  }
  std::string saved_;
  bool hadDriver_ = false;
};

TEST_F(AudioDeviceTest, DummyDevicePullsTheMix) {
  StartWindowed("dummy");
  AudioMixer& mx = AudioMixer::Get();
  ASSERT_TRUE(mx.deviceOpen());
  EXPECT_GT(mx.deviceRate(), 0);
  AudioMixer::VoiceId v = mx.Start(Clip("tone:440:0.05"), false, 1.0f, 1.0f);
  // The device's own thread plays the clip to its end.
  for (int i = 0; i < 100 && mx.IsPlaying(v); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(mx.IsPlaying(v));
  Engine::Get().Shutdown();
  EXPECT_FALSE(mx.deviceOpen());
}

// The device's thread renders while the main thread drains what it pulled into the file.
TEST_F(AudioDeviceTest, DeviceCaptureWritesWhatTheDevicePulled) {
  StartWindowed("dummy");
  AudioMixer& mx = AudioMixer::Get();
  ASSERT_TRUE(mx.deviceOpen());
  const std::string path = ::testing::TempDir() + "wl_device_capture_" + std::to_string(::getpid()) + ".wav";
  std::string err;
  ASSERT_TRUE(mx.BeginCapture(path, err)) << err;
  AudioMixer::VoiceId v = mx.Start(Clip("tone:440:0.2"), false, 1.0f, 1.0f);
  for (int i = 0; i < 100 && mx.IsPlaying(v); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    mx.AdvanceCapture(0);
  }
  EXPECT_FALSE(mx.IsPlaying(v));
  Engine::Get().Shutdown();
  ASSERT_TRUE(mx.EndCapture(err)) << err;
  int rate = 0;
  std::vector<int16_t> pcm = ReadWav(path, &rate);
  EXPECT_EQ(rate, mx.deviceRate());
  EXPECT_GE(pcm.size(), 2u * static_cast<size_t>(rate) / 5);  // the whole tone at least
  EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](int16_t x) { return std::abs(static_cast<int>(x)) > 10000; }));
  std::filesystem::remove(path);
}

TEST_F(AudioDeviceTest, NoSoundCardMeansSilenceNotFailure) {
  StartWindowed("no-such-driver");
  EXPECT_FALSE(AudioMixer::Get().deviceOpen());
  EXPECT_TRUE(LogContains("audio: no sound device")) << (logs.empty() ? "" : logs.back());
  AudioSource* s = Source("tone:440:0.5");
  s->Play();
  Frames(10);
  EXPECT_TRUE(s->isPlaying());
  Frames(20);
  EXPECT_FALSE(s->isPlaying());
}

// The real sound library with no card behind it (the ALSA driver asked for by name): the game
// says once that sound is off, and the library's own error lines do not reach the console.
TEST(AudioConsoleTest, WithoutASoundCardOneLineSaysSoundIsOff) {
  const std::string dir = ::testing::TempDir() + "wl_no_card_" + std::to_string(::getpid());
  const std::string cmd = "SDL_AUDIODRIVER=alsa SDL_VIDEODRIVER=offscreen '" + std::string(WL_WAKELINE) +
                          "' --scene home --seconds 0.3 --data-dir '" + dir + "' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  std::filesystem::remove_all(dir);
  size_t warnings = 0;
  for (size_t at = out.find("audio: no sound device"); at != std::string::npos;
       at = out.find("audio: no sound device", at + 1))
    ++warnings;
  EXPECT_LE(warnings, 1u) << out;
  EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
}

}  // namespace
}  // namespace wl::test
