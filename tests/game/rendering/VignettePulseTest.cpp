// The vignette's red pulse: a member lost by the watched crowd raises the target for a moment,
// the colour follows the power toward red and back, and a new crowd in the reference (the next
// level) does not count as a loss.
#include <gtest/gtest.h>

#include "game/combat/Crowd.h"
#include "game/combat/References.h"
#include "game/rendering/PostProcessor.h"
#include "game/rendering/VignettePulse.h"
#include "tests/support/GameWorld.h"

namespace {

struct Fixture {
  testing_support::GameWorld world;
  CrowdReference ref;
  PostProcessor* post;
  VignettePulse* pulse;

  Fixture() {
    engine::SceneObject* cam = world.Create("Camera");
    post = cam->AddComponent<PostProcessor>();
    post->SetVignetteSmoothSpeed(20);
    pulse = cam->AddComponent<VignettePulse>();
    pulse->postProcessor = post;
    pulse->crowdRef = &ref;
  }
  Crowd* NewCrowd(int members) {
    auto* crowd = world.Create("Crowd")->AddComponent<Crowd>();
    crowd->nbStartAgent = 0;
    crowd->spawnedAgents.resize(static_cast<size_t>(members));
    ref.crowd.Reset(crowd);
    return crowd;
  }
};

}  // namespace

TEST(VignettePulse, ALostMemberPulsesRedAndItEasesBackToTheRest) {
  Fixture f;
  Crowd* crowd = f.NewCrowd(5);
  f.world.StepSeconds(1);
  EXPECT_NEAR(f.post->VignettePower, f.pulse->restPower, 1e-3f);
  EXPECT_LT(f.post->VignetteColor.r, 0.01f);

  crowd->spawnedAgents.resize(6);  // a gate multiplied it: no pulse
  f.world.Step();
  EXPECT_EQ(f.post->targetVignettePowerValue(), f.pulse->restPower);

  crowd->spawnedAgents.resize(4);
  f.world.Step();
  EXPECT_EQ(f.post->targetVignettePowerValue(), f.pulse->pulsePower);
  f.world.StepSeconds(0.1);
  EXPECT_GT(f.post->VignettePower, 0.8f);
  EXPECT_GT(f.post->VignetteColor.r, 0.6f) << "the colour follows the power toward red";
  f.world.StepSeconds(1);
  EXPECT_EQ(f.post->targetVignettePowerValue(), f.pulse->restPower);
  EXPECT_NEAR(f.post->VignettePower, f.pulse->restPower, 1e-3f);
  EXPECT_LT(f.post->VignetteColor.r, 0.01f);
}

TEST(VignettePulse, ANewCrowdWithFewerMembersIsNoLoss) {
  Fixture f;
  f.NewCrowd(30);
  f.world.Step(3);
  f.NewCrowd(1);
  f.world.Step();
  EXPECT_EQ(f.post->targetVignettePowerValue(), f.pulse->restPower);
}
