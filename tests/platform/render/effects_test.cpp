// Particle systems, line renderers and world-space text, frame by frame.
#include "RenderTest.h"

namespace wl::test {
namespace {

using EffectsTest = RenderTest;

TEST_F(EffectsTest, ParticleSystemEmitsBurstsAndRateAndParticlesLiveOutTheirLifetime) {
  ASSERT_TRUE(LoadObjects(R"({"name": "Burst", "components": [{"type": "ParticleSystem", "fields": {
      "playOnAwake": false, "loop": false, "duration": 1, "rateOverTime": 0, "startLifetime": 0.45,
      "bursts": [{"time": 0, "count": 12}, {"time": 0.2, "count": 3}], "maxParticles": 14}}]},
    {"name": "Stream", "components": [{"type": "ParticleSystem", "fields": {
      "loop": true, "duration": 0.5, "rateOverTime": 30, "startLifetime": 10, "startSpeed": 2}}]})"));
  auto* burst = Get<ParticleSystem>("Burst");
  auto* stream = Get<ParticleSystem>("Stream");
  EXPECT_FALSE(burst->isPlaying());
  burst->Play();
  // The start-of-cycle burst shows in the frame it was played.
  EXPECT_EQ(burst->particleCount(), 12);
  Frames(15);  // 0.25 s: the second burst (at 0.2 s), capped by maxParticles
  EXPECT_EQ(burst->particleCount(), 14);
  burst->Play();  // still emitting: no restart
  Frames(15);     // 0.5 s: the first burst's particles have died
  EXPECT_EQ(burst->particleCount(), 2);
  Frames(15);
  EXPECT_EQ(burst->particleCount(), 0);
  EXPECT_TRUE(burst->isEmitting());
  Frames(20);  // past the one-second cycle: nothing left, not emitting
  EXPECT_FALSE(burst->isPlaying());

  // 30 per second over a little more than two seconds of frames, looping every half second;
  // particles move at their speed.
  EXPECT_EQ(stream->particleCount(), 65 / 2);
  for (const auto& p : stream->particles()) EXPECT_NEAR(p.velocity.magnitude(), 2.0f, 1e-3f);
  stream->Stop();
  Frames(30);
  EXPECT_EQ(stream->particleCount(), 65 / 2);  // stopped emitting; the old ones live on
  EXPECT_TRUE(stream->isPlaying());
  stream->Clear();
  EXPECT_FALSE(stream->isPlaying());
}

TEST_F(EffectsTest, ParticleColourAndSizeFollowLifetime) {
  ASSERT_TRUE(LoadObjects(R"({"name": "P", "components": [{"type": "ParticleSystem", "fields": {
      "playOnAwake": false, "rateOverTime": 0, "startLifetime": 1, "startSize": 2, "endSize": 0.5,
      "startColor": [1, 0.5, 0, 1], "endColor": [1, 1, 1, 0], "gravityModifier": 1, "startSpeed": 0}}]})"));
  auto* ps = Get<ParticleSystem>("P");
  ps->Emit(1);
  Frames(30);
  ASSERT_EQ(ps->particleCount(), 1);
  const auto& p = ps->particles()[0];
  EXPECT_NEAR(ps->SizeAt(p), 1.5f, 1e-3f);
  Color c = ps->ColorAt(p);
  EXPECT_NEAR(c.g, 0.5f, 1e-3f);
  EXPECT_NEAR(c.a, 0.5f, 1e-3f);
  EXPECT_LT(p.velocity.y, -4.8f);  // half a second of gravity
}

TEST_F(EffectsTest, PlayingAParentPlaysItsChildren) {
  ASSERT_TRUE(LoadObjects(R"({"name": "Fx", "components": [{"type": "ParticleSystem", "fields": {
      "playOnAwake": false, "rateOverTime": 0, "bursts": [{"time": 0, "count": 5}]}}],
    "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {
      "playOnAwake": false, "rateOverTime": 0, "bursts": [{"time": 0, "count": 7}]}}]}]})"));
  Get<ParticleSystem>("Fx")->Play();
  EXPECT_EQ(Get<ParticleSystem>("Fx")->particleCount(), 5);
  EXPECT_EQ(GameObject::Find("Fx/Sparks")->GetComponent<ParticleSystem>()->particleCount(), 7);
}

TEST_F(EffectsTest, LineRendererRefusesPointsOutsideItsCount) {
  ASSERT_TRUE(LoadObjects(R"({"name": "L", "components": [{"type": "LineRenderer"}]})"));
  auto* line = Get<LineRenderer>("L");
  line->SetPositionCount(3);
  line->SetPosition(2, {1, 2, 3});
  line->SetPosition(3, {9, 9, 9});
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_EQ(line->GetPosition(2), Vector3(1, 2, 3));
  EXPECT_TRUE(LogContains("LineRenderer.SetPosition: index 3 is outside 0..2"));
}

TEST_F(EffectsTest, TextLabelReportsEachChangeOnce) {
  std::vector<std::string> seen;
  EngineEvents::Get().textChanged.push_back(
      [&](const std::string& path, const std::string& t) { seen.push_back(path + "=" + t); });
  ASSERT_TRUE(LoadObjects(R"({"name": "Car", "children": [{"name": "Rank", "components": [{"type": "TextMesh"}]}]})"));
  auto* label = GameObject::Find("Car/Rank")->GetComponent<TextMesh>();
  label->SetText("1st");
  label->SetText("1st");
  label->SetText("2nd");
  EXPECT_EQ(seen, (std::vector<std::string>{"Car/Rank=1st", "Car/Rank=2nd"}));
  EXPECT_EQ(TextMesh::StaticType().dumpText(*label), "2nd");
}

}  // namespace
}  // namespace wl::test
