// The game's sounds: every recipe it registers makes an audible clip, and the sound manager keeps
// itself across scene loads and names what it plays by its slots.
#include <algorithm>
#include <cmath>

#include "game/audio/BikeVoice.h"
#include "game/audio/SoundManager.h"
#include "game/ui/Settings.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/prefs/Prefs.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class GameSoundsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EngineEvents::Get().soundPlayed.push_back([this](const std::string& c) { sounds.push_back(c); });
  }
  AudioClip* Clip(const std::string& name) {
    std::string err;
    auto* c = static_cast<AudioClip*>(AssetRegistry::Load("AudioClip", name, err));
    EXPECT_TRUE(c) << err;
    return c;
  }
  std::vector<std::string> sounds;
};

TEST_F(GameSoundsTest, EveryGameSoundIsSynthesisedByName) {
  for (const std::string& name : AudioClip::Names()) {
    SCOPED_TRACE(name);
    std::string err;
    auto c = AudioClip::Synthesize(name, err);
    ASSERT_TRUE(c) << err;
    EXPECT_GT(c->length(), 0.03f);
    EXPECT_LT(c->length(), 20.0f);
    float peak = 0;
    for (float v : c->samples()) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.1f);  // audible
    EXPECT_LE(peak, 1.0f);  // and never clipping
    const bool loops = name == "engine" || name == "engineHigh" || name == "music" || name == "nitro" ||
                       name == "hiss" || name == "spray";
    EXPECT_EQ(c->loopable, loops);
  }
  for (const char* must : {"beep", "bip", "coin", "splash", "nitro", "explosion", "engine", "music"})
    EXPECT_NE(std::find(AudioClip::Names().begin(), AudioClip::Names().end(), must), AudioClip::Names().end()) << must;

  // A scene naming a sound the game does not have fails to load and says which ones it has.
  std::string loadError;
  EXPECT_FALSE(
      LoadScene(R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "fields": {"clip": "kazoo"}}]}]})",
                &loadError));
  EXPECT_NE(loadError.find("kazoo"), std::string::npos) << loadError;
  EXPECT_NE(loadError.find("beep"), std::string::npos) << loadError;
}

const char* kMenu = R"({"objects": [
  {"id": "sm", "name": "Sound", "components": [
    {"type": "SoundManager", "fields": {"bgAudioSource": {"ref": "music"}, "coinPickClip": "coin", "buttonClickClip": "click",
      "expoderClips": ["explosion", "explosion2"], "collisionClips": ["collision"]}},
    {"type": "AudioSource", "fields": {"playOnAwake": false}}],
   "children": [{"id": "music", "name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "music", "loop": true}}]}]},
  {"name": "MenuThing"}]})";

TEST_F(GameSoundsTest, SoundManagerLivesForTheRunAndNamesItsSlots) {
  WriteAsset("scenes/menu.json", kMenu);
  WriteAsset("scenes/game.json", R"({"objects": [{"name": "Track"}]})");
  SceneManager::SetBuildList({{"home", "scenes/menu.json"}, {"game", "scenes/game.json"}});
  ASSERT_TRUE(SceneManager::LoadSceneNow("home"));
  SoundManager* sm = SoundManager::instance.get();
  ASSERT_TRUE(sm);
  AudioSource* music = sm->bgAudioSource.get();
  ASSERT_TRUE(music && music->isPlaying());
  ASSERT_TRUE(sm->fxAudioSource && sm->fxAudioSource.get() != music);
  EXPECT_EQ(sounds, std::vector<std::string>{"music"});

  for (const char* next : {"game", "home", "home"}) {
    SceneManager::LoadScene(next);
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), next);
    EXPECT_EQ(SoundManager::instance.get(), sm);  // the first one stays, copies go
    std::vector<Component*> all;
    FindObjectsOfType(SoundManager::StaticType(), all, true);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_TRUE(music->isPlaying());
  }
  EXPECT_EQ(sounds, std::vector<std::string>{"music"});  // the music never restarted

  sounds.clear();
  sm->PlayOneShotClip(sm->coinPickClip);
  sm->PlayOneShotClip(sm->expoderClips[1]);
  sm->PlayOneShotClip(Clip("swoosh"));  // in no slot: its own name
  sm->PlaySlot("buttonClickClip");
  EXPECT_EQ(sounds, (std::vector<std::string>{"coinPickClip", "expoderClips[1]", "swoosh", "buttonClickClip"}));
  EXPECT_EQ(sm->fxAudioSource->oneShotsPlaying(), 4);
  sm->PlayOneShotClip(sm->fireworkClip);  // an empty slot
  sm->PlaySlot("nothing");
  EXPECT_TRUE(LogContains("empty clip slot"));
  EXPECT_TRUE(LogContains("no clip slot named nothing"));
  EXPECT_EQ(sounds.size(), 4u);

  sm->StopOneShotClip();
  EXPECT_EQ(sm->fxAudioSource->oneShotsPlaying(), 0);
  EXPECT_TRUE(music->isPlaying());  // only the effects stop
  sm->SetSoundFx(0.3f);
  sm->SetMusicFx(1.7f);
  EXPECT_FLOAT_EQ(sm->fxAudioSource->volume, 0.3f);
  EXPECT_FLOAT_EQ(music->volume, 1.0f);
}

// The Music and Effects volumes: stored ones apply when the sound manager wakes (out of range
// clamped), the settings' sliders store and apply them, and neither touches what the scenes set.
TEST_F(GameSoundsTest, MusicAndEffectsVolumesAreStoredAppliedAndClamped) {
  struct Case {
    float music, effects;  // stored
    float wantMusic, wantEffects;
  } cases[] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.3f, 0.6f, 0.3f, 0.6f}, {1.7f, -0.2f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    Prefs::SetFloat("Music", c.music);
    Prefs::SetFloat("Effects", c.effects);
    ASSERT_TRUE(LoadScene(kMenu, nullptr, "home"));
    SoundManager* sm = SoundManager::instance.get();
    ASSERT_TRUE(sm);
    EXPECT_FLOAT_EQ(sm->musicVolume(), c.wantMusic) << c.music;
    EXPECT_FLOAT_EQ(sm->effectsVolume(), c.wantEffects) << c.effects;
    EXPECT_FLOAT_EQ(BikeVoice::effectsVolume, c.wantEffects);
    EXPECT_FLOAT_EQ(sm->bgAudioSource->volume, 1.0f);  // the scene's own level stays
    Destroy(sm->gameObject());
    Frames(1);
  }
  ASSERT_TRUE(LoadScene(kMenu, nullptr, "home"));
  auto* settings = GameObject::Create("Settings")->AddComponent<Settings>();
  settings->OnMusicVolumeChanged(0.4f);
  settings->OnEffectsVolumeChanged(2.0f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("Music"), 0.4f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("Effects"), 1.0f);
  EXPECT_FLOAT_EQ(SoundManager::instance->musicVolume(), 0.4f);
  EXPECT_FLOAT_EQ(SoundManager::instance->effectsVolume(), 1.0f);
}

}  // namespace
}  // namespace wl::test
