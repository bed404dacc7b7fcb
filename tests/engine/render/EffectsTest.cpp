// Particle systems, trails and the render world's registrations, headless (no renderer).
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/TestWorld.h"

using engine::ParticleSystem;
using engine::Vector3;
using testing_support::TestWorld;

namespace {
// A system that only does what a test asks of it.
ParticleSystem* Quiet(TestWorld& w, const char* name, engine::SceneObject* parent = nullptr) {
  auto* ps = w.Create(name, parent)->AddComponent<ParticleSystem>();
  // With no rate and a ten-second life, counts change only through bursts, Emit or Clear unless a
  // test sets its own values.
  ps->rateOverTime = 0;
  ps->startLifetime = {10, 10};
  return ps;
}
}  // namespace

// Particles live ten seconds, so none die within the 1.1 s and each count is a running total. At
// 13 per second a 0.1 s step owes 1.3 particles, so the fraction has to carry over: dropping it
// would give 5 after five steps, not 6.
TEST(ParticleSystem, BurstsAndRateOverTimeAcrossLoops) {
  TestWorld w(0.1f);
  ParticleSystem* ps = Quiet(w, "fx");
  // Both times fall between two steps, 0.55 after the fifth and 1.05 after the tenth, so rounding
  // in the summed frame times can't push a burst into another step.
  ps->duration = 1.05f;
  ps->bursts = {{0, 5}, {0.55f, 3}};
  ps->rateOverTime = 13;
  w.Step(5);  // 0.5 s: the first burst, 6.5 from the rate
  EXPECT_EQ(ps->particleCount(), 5 + 6);
  w.Step(4);  // 0.9 s: the second burst too
  EXPECT_EQ(ps->particleCount(), 5 + 3 + 11);
  // 13 per second makes 14.3 by now. The fraction survives the loop too: 13.65 are owed at 1.05 s,
  // and starting again from zero there would leave 13.
  w.Step(2);  // 1.1 s: the next cycle began with the first burst again
  EXPECT_EQ(ps->particleCount(), 5 + 3 + 5 + 14);
}

// An effect outlives its emission: it emits for 0.5 s while its particles last 0.8 s, so after
// eight steps it no longer emits but is still alive.
TEST(ParticleSystem, ANonLoopingEffectEndsWhenItsParticlesDie) {
  TestWorld w(0.1f);
  ParticleSystem* ps = Quiet(w, "fx");
  ps->looping = false;
  ps->duration = 0.5f;
  ps->bursts = {{0, 4}};
  ps->startLifetime = {0.8f, 0.8f};
  w.Step(2);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 4);
  w.Step(6);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->IsAlive());
  w.Step(3);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->IsAlive());
  ps->Play();  // plays again: a new burst
  w.Step();
  EXPECT_EQ(ps->particleCount(), 4);
}

TEST(ParticleSystem, PlayStopClearReachChildEffectsAndTheCountIncludesThem) {
  TestWorld w(0.1f);
  ParticleSystem* root = Quiet(w, "coins");
  ParticleSystem* child = Quiet(w, "sparkle", &root->gameObject());
  root->playOnAwake = child->playOnAwake = false;
  root->bursts = child->bursts = {{0, 3}};
  root->Stop();
  w.Step();
  EXPECT_FALSE(child->isPlaying());
  // Only the root is told to play, so the child starts because the call is passed down the
  // hierarchy.
  root->Play();
  EXPECT_TRUE(child->isPlaying());
  w.Step();
  EXPECT_EQ(root->particleCount(), 3);
  EXPECT_EQ(root->ParticleCountWithChildren(), 6);
  root->Stop();  // particles live on
  w.Step();
  EXPECT_EQ(root->ParticleCountWithChildren(), 6);
  EXPECT_TRUE(root->IsAlive());
  child->Clear(false);
  EXPECT_EQ(root->ParticleCountWithChildren(), 3);
  EXPECT_FALSE(root->IsAlive(false) && root->particleCount() == 0);
  root->Clear();
  EXPECT_EQ(root->ParticleCountWithChildren(), 0);
  EXPECT_FALSE(root->IsAlive());
}

TEST(ParticleSystem, LimitsLifetimeGravityAndTimeScale) {
  TestWorld w(0.1f);
  ParticleSystem* ps = Quiet(w, "fx");
  ps->maxParticles = 5;
  ps->startLifetime = {0.35f, 0.35f};
  ps->startSpeed = {0, 0};
  ps->gravityModifier = 1;
  ps->Emit(8);
  EXPECT_EQ(ps->particleCount(), 5);
  w.Step(2);
  ASSERT_EQ(ps->particleCount(), 5);
  EXPECT_LT(ps->particles()[0].velocity.y, -0.9f);
  w.engine().time().timeScale = 0;  // frozen: nothing ages
  // Ten normal steps would be a full second, well beyond the 0.35 s lifetime. Frozen, the age
  // stays at 0.2 s, and the three steps afterwards take it to 0.5 s.
  w.Step(10);
  EXPECT_EQ(ps->particleCount(), 5);
  w.engine().time().timeScale = 1;
  w.Step(3);
  EXPECT_EQ(ps->particleCount(), 0);
}

// The emitter moves from x = 1 to x = 5 after the birth. A World particle stores a world position
// and stays at 1; a Local one is stored relative to the object, so it needs TransformPoint and
// follows to 5. Zero speed rules out any other movement.
TEST(ParticleSystem, WorldSpaceParticlesStayWhereTheyWereBorn) {
  TestWorld w(0.1f);
  for (auto space : {engine::SimulationSpace::World, engine::SimulationSpace::Local}) {
    ParticleSystem* ps = Quiet(w, "fx");
    ps->simulationSpace = space;
    ps->startSpeed = {0, 0};
    ps->transform().SetPosition({1, 0, 0});
    ps->Emit(1);
    ps->transform().SetPosition({5, 0, 0});
    w.Step(2);
    const Vector3 stored = ps->particles()[0].position;
    const Vector3 world = space == engine::SimulationSpace::World ? stored : ps->transform().TransformPoint(stored);
    EXPECT_NEAR(world.x, space == engine::SimulationSpace::World ? 1.f : 5.f, 1e-4f);
  }
}

TEST(ParticleSystem, DeactivatingTheObjectClearsItAndReactivatingPlaysAgain) {
  TestWorld w(0.1f);
  ParticleSystem* ps = Quiet(w, "fx");
  ps->bursts = {{0, 2}};
  w.Step(2);
  ASSERT_EQ(ps->particleCount(), 2);
  ps->gameObject().SetActive(false);
  // No step lies in between: deactivation itself empties the system and takes it off the render
  // world's list.
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_EQ(w.engine().Get<engine::RenderWorld>().particleSystems.size(), 0u);
  ps->gameObject().SetActive(true);
  w.Step();
  EXPECT_EQ(ps->particleCount(), 2);
}

TEST(TrailRenderer, KeepsRecentPositionsAndClears) {
  TestWorld w(0.1f);
  engine::SceneObject* bullet = w.Create("bullet");
  auto* trail = bullet->AddComponent<engine::TrailRenderer>();
  trail->time = 0.35f;
  trail->minVertexDistance = 0.5f;
  // With 0.1 s steps the point at 0 is 0.3 s old when the loop ends, still within 0.35, so the
  // points at 0, 1 and 2 remain.
  for (float z : {0.f, 0.2f, 1.f, 2.f}) {
    bullet->transform().SetPosition({0, 0, z});
    w.Step();
  }
  ASSERT_EQ(trail->positionCount(), 3) << "0.2 is too close to 0 to be kept";
  EXPECT_EQ(trail->GetPosition(0).z, 0);
  EXPECT_EQ(trail->GetPosition(2).z, 2);
  // The ages are now 0.5, 0.3 and 0.2 s, so only the point at 0 has passed 0.35.
  w.Step(2);  // standing still: the oldest points age out
  EXPECT_EQ(trail->positionCount(), 2);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);

  // Many more points than it keeps: the oldest go.
  trail->time = 100;
  trail->minVertexDistance = 0;
  for (int i = 0; i < engine::TrailRenderer::kMaxPoints + 10; ++i) {
    bullet->transform().SetPosition({0, 0, static_cast<float>(i)});
    w.Step();
  }
  EXPECT_EQ(trail->positionCount(), engine::TrailRenderer::kMaxPoints);
  // Index 0 is the oldest point and the last index the newest, so the final position must still be
  // there.
  EXPECT_EQ(trail->GetPosition(trail->positionCount() - 1).z, engine::TrailRenderer::kMaxPoints + 9);

  bullet->SetActive(false);
  bullet->SetActive(true);
  EXPECT_EQ(trail->positionCount(), 0) << "a reused object draws no streak from where it was";
}

TEST(RenderWorld, TracksEnabledComponentsAndTheMainCamera) {
  TestWorld w;
  engine::RenderWorld& rw = w.engine().Get<engine::RenderWorld>();
  engine::SceneObject* a = w.Create("a");
  a->AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box, nullptr);
  engine::SceneObject* b = w.Create("b");
  auto* rb = b->AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box, nullptr);
  EXPECT_EQ(rw.meshRenderers.size(), 2u);
  rb->SetEnabled(false);
  a->SetActive(false);
  EXPECT_EQ(rw.meshRenderers.size(), 0u);
  rb->SetEnabled(true);
  ASSERT_EQ(rw.meshRenderers.size(), 1u);
  EXPECT_EQ(*rw.meshRenderers.First(), rb);
  w.engine().Destroy(b);
  w.Step();
  EXPECT_EQ(rw.meshRenderers.size(), 0u);

  EXPECT_EQ(rw.mainCamera(), nullptr);
  // This camera stays enabled to the end, so the null result after cam is disabled shows that an
  // untagged camera is not taken as a substitute.
  auto* untagged = w.Create("cam")->AddComponent<engine::Camera>();
  engine::SceneObject* main = w.Create("main");
  main->SetTag("MainCamera");
  auto* cam = main->AddComponent<engine::Camera>();
  EXPECT_EQ(rw.mainCamera(), cam);
  cam->SetEnabled(false);
  EXPECT_EQ(rw.mainCamera(), nullptr);
  (void)untagged;
}
