// Virtual cameras: follow and damping, pipeline extensions, mixing by weight, impulses, brain.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/camera/VirtualCamera.h"
#include "tests/support/TestWorld.h"

using engine::CameraStage;
using engine::CameraState;
using engine::Vector3;
using engine::VirtualCamera;
using testing_support::TestWorld;

namespace {

// Members are initialised in the order they are declared, so the world has to come first: the
// objects and the camera are created from it.
struct Rig {
  TestWorld w{1.f / 60};
  engine::SceneObject* target = w.Create("Target");
  engine::SceneObject* camObj = w.Create("Cam");
  VirtualCamera* cam = camObj->AddComponent<VirtualCamera>();
  Rig() { cam->follow.Reset(target); }
};

// Records the stages it sees and pins x like a lock would.
struct StageProbe : engine::CameraExtension {
  std::vector<CameraStage> seen;
  // Only x is overwritten, at each stage. The other axes show what the pipeline itself computed.
  void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& s, float) override {
    seen.push_back(stage);
    s.rawPosition.x = -7;
  }
};

}  // namespace

TEST(VirtualCamera, FollowWithDampingConverges) {
  Rig r;
  r.cam->followOffset = {0, 5, -8};
  r.cam->damping = {0.2f, 0.2f, 0};
  r.w.Step();
  // There is no earlier state to damp from, so the camera goes straight to the target at the
  // origin plus the offset.
  EXPECT_EQ(r.camObj->transform().position(), Vector3(0, 5, -8)) << "the first frame lands on the target";
  r.target->transform().SetPosition({4, 0, 10});
  r.w.Step();
  const Vector3 p = r.camObj->transform().position();
  EXPECT_GT(p.x, 0.f);
  EXPECT_LT(p.x, 4.f) << "damped axis lags";
  // With damping 0 on z the whole move is made in one frame: 10 - 8 = 2.
  EXPECT_FLOAT_EQ(p.z, 2.f) << "undamped axis snaps";
  // Two seconds give the damped axes time to close the gap to within 0.001.
  r.w.StepSeconds(2);
  EXPECT_NEAR(r.camObj->transform().position().x, 4.f, 1e-3f);
  EXPECT_NEAR(r.camObj->transform().position().y, 5.f, 1e-3f);
}

TEST(VirtualCamera, ExtensionsSeeEveryStageAndMayChangeTheState) {
  Rig r;
  auto* probe = r.camObj->AddComponent<StageProbe>();
  r.target->transform().SetPosition({3, 0, 4});
  r.w.Step();
  // One step runs each stage once and in this order, which extensions that act on a single stage
  // depend on.
  EXPECT_EQ(probe->seen, (std::vector<CameraStage>{CameraStage::Body, CameraStage::Aim, CameraStage::Noise,
                                                    CameraStage::Finalize}));
  EXPECT_FLOAT_EQ(r.camObj->transform().position().x, -7.f);
  // The target's z gets through unchanged, so pinning x did not disturb the rest of the state.
  EXPECT_FLOAT_EQ(r.camObj->transform().position().z, 4.f);
}

TEST(VirtualCamera, AimLooksAtTarget) {
  Rig r;
  // The rig follows the target by default. That would move the camera away from the position set
  // below, so following is switched off to test aiming alone.
  r.cam->follow.Reset();
  r.camObj->transform().SetPosition({0, 0, -10});
  r.cam->lookAt.Reset(r.target);
  r.w.Step();
  EXPECT_TRUE(glm::all(glm::epsilonEqual(r.camObj->transform().forward(), Vector3(0, 0, 1), 1e-4f)));
}

TEST(MixingCamera, BlendsChildrenByWeightAndBrainAppliesIt) {
  TestWorld w;
  auto* mixObj = w.Create("Mix");
  auto* mix = mixObj->AddComponent<engine::MixingCamera>();
  auto* a = w.Create("A", mixObj);
  auto* b = w.Create("B", mixObj);
  a->transform().SetPosition({0, 0, 0});
  b->transform().SetPosition({10, 0, 0});
  a->AddComponent<VirtualCamera>()->fieldOfView = 40;
  b->AddComponent<VirtualCamera>()->fieldOfView = 80;
  auto* real = w.Create("Main Camera");
  auto* brain = real->AddComponent<engine::CameraBrain>();
  float fov = 0;
  // The brain hands the field of view to this hook, so the test can read the blended value without
  // a real camera.
  w.engine().Get<engine::CameraSystem>().applyFieldOfView = [&](engine::CameraBrain&, float f) { fov = f; };
  EXPECT_EQ(mix->childCount(), 2u);
  mix->SetWeight(0, 1);
  // Weights need not add up to 1. With 1 and 3 the position is (0 * 1 + 10 * 3) / 4 = 7.5 and the
  // field of view (40 * 1 + 80 * 3) / 4 = 70.
  mix->SetWeight(1, 3);
  w.Step();
  EXPECT_NEAR(real->transform().position().x, 7.5f, 1e-4f);
  EXPECT_NEAR(fov, 70.f, 1e-4f);
  EXPECT_TRUE(brain->hasOutput());
  // Weights that add up to 0 leave nothing to divide by, so the mix has to keep its last result
  // instead of jumping or producing invalid numbers.
  mix->SetWeight(0, 0);
  mix->SetWeight(1, 0);
  w.Step();
  EXPECT_NEAR(real->transform().position().x, 7.5f, 1e-4f) << "all weights 0 keeps the last blend";
}

TEST(Impulse, ShakesThenDecaysToRest) {
  Rig r;
  // The listener sits on the virtual camera, and the shake reaches the real one through the brain.
  r.camObj->AddComponent<engine::ImpulseListener>();
  auto* source = r.w.Create("Wall")->AddComponent<engine::ImpulseSource>();
  source->duration = 0.5f;
  auto* real = r.w.Create("Main Camera");
  real->AddComponent<engine::CameraBrain>();
  // One step puts the real camera in place before its rest position is read.
  r.w.Step();
  const Vector3 rest = real->transform().position();
  source->GenerateImpulse();
  float largest = 0;
  // Twenty frames are a third of a second, inside the impulse's 0.5 s. The largest offset is kept
  // because a shake may pass close to rest in a single frame.
  for (int i = 0; i < 20; ++i) {
    r.w.Step();
    largest = std::max(largest, glm::length(real->transform().position() - rest));
  }
  EXPECT_GT(largest, 0.05f);
  r.w.StepSeconds(0.5);
  // Exact equality is meant: the shake is an offset on top of the camera's position and must leave
  // nothing behind when it ends.
  EXPECT_EQ(real->transform().position(), rest);
  // A finished impulse must also leave the system's list, or the list would grow with each one
  // generated.
  EXPECT_EQ(r.w.engine().Get<engine::CameraSystem>().liveImpulses(), 0u);
}
