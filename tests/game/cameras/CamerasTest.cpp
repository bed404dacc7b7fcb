// The crowd's follow cameras, the axis lock, the duel's framing, the placement across the track
// and camera mixing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/VirtualCamera.h"
#include "game/cameras/DuelFraming.h"
#include "game/cameras/FollowCameras.h"
#include "game/cameras/MixingCameraController.h"
#include "tests/game/combat/CombatWorld.h"

using combat_test::CombatWorld;
using engine::Vector3;

namespace {

template <typename T>
T* Camera(CombatWorld& w, const std::string& name, const Vector3& at, CrowdReference* ref) {
  engine::SceneObject* o = w.engine().activeScene().CreateObject(name, nullptr, true);
  o->transform().SetPosition(at);
  o->AddComponent<engine::VirtualCamera>()->followOffset = {0, 6, -8};
  T* cam = o->AddComponent<T>();
  cam->crowdRef = ref;
  w.engine().FinishConstruction(*o);
  return cam;
}

}  // namespace

TEST(FollowCameras, EachNewCrowdIsFollowedByBothCameras) {
  CombatWorld w;
  auto* run = Camera<InGameCamera>(w, "Run", {0, 6, -8}, w.playerRef);
  auto* end = Camera<EndGameCamera>(w, "End", {0, 4, -4}, w.playerRef);
  Crowd* first = w.MakeCrowd(1);
  auto* vRun = run->gameObject().GetComponent<engine::VirtualCamera>();
  auto* vEnd = end->gameObject().GetComponent<engine::VirtualCamera>();
  EXPECT_EQ(vRun->follow.get(), &first->gameObject());
  EXPECT_EQ(vEnd->follow.get(), &first->gameObject());
  w.engine().Destroy(&first->gameObject());  // the level is replaced
  w.Step();
  Crowd* second = w.MakeCrowd(1, {0, 0, 50});
  EXPECT_EQ(vRun->follow.get(), &second->gameObject());
  EXPECT_EQ(vEnd->follow.get(), &second->gameObject());
  // A camera made after the crowd aims at it at once; a removed camera hears no more.
  auto* late = Camera<InGameCamera>(w, "Late", {0, 6, -8}, w.playerRef);
  EXPECT_EQ(late->gameObject().GetComponent<engine::VirtualCamera>()->follow.get(), &second->gameObject());
  w.engine().Destroy(&run->gameObject());
  w.Step();
  Crowd* third = w.MakeCrowd(1, {0, 0, 90});
  EXPECT_EQ(vEnd->follow.get(), &third->gameObject());
}

TEST(FollowCameras, LockedAxesStayWhereTheCameraWasCreated) {
  CombatWorld w;
  engine::SceneObject* o = w.engine().activeScene().CreateObject("Run", nullptr, true);
  o->transform().SetPosition({1, 6, -8});
  auto* vcam = o->AddComponent<engine::VirtualCamera>();
  vcam->followOffset = {0, 6, -8};
  auto* lock = o->AddComponent<VirtualCameraLockAxis>();
  lock->lockX = true;
  o->AddComponent<InGameCamera>()->crowdRef = w.playerRef;
  w.engine().FinishConstruction(*o);
  Crowd* crowd = w.MakeCrowd(1, {2, 0, 0});
  crowd->OnInGameEnter();
  w.StepSeconds(1);
  EXPECT_FLOAT_EQ(o->transform().position().x, 1);               // locked
  EXPECT_NEAR(o->transform().position().z, crowd->transform().position().z - 8, 1e-3f);  // follows
  lock->lockY = lock->lockZ = true;
  w.StepSeconds(1);
  const Vector3 p = o->transform().position();
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 6);
  EXPECT_FLOAT_EQ(p.z, -8);
}

TEST(CrowdCamera, PlacesItselfAcrossTheTrackAtTheCrowdsDepth) {
  CombatWorld w;
  Crowd* crowd = w.MakeCrowd(0, {0, 0, 12});
  auto* cam = w.engine().CreateObject("Side")->AddComponent<CrowdCamera>();
  cam->transform().SetPosition({0, 7, 0});
  cam->xLimit = 4;
  cam->zOffset = -3;
  cam->crowd.Reset(crowd);
  for (const auto& [t, x] : {std::pair{-1.f, -4.f}, {0.f, -4.f}, {0.5f, 0.f}, {1.f, 4.f}, {2.f, 4.f}}) {
    cam->UpdateCamera(t);
    EXPECT_FLOAT_EQ(cam->transform().position().x, x) << t;
    EXPECT_FLOAT_EQ(cam->transform().position().y, 7);
    EXPECT_FLOAT_EQ(cam->transform().position().z, 9);
  }
}

namespace {

// A mixing camera with three children and its controller (gameCameraIndex 1, linear blends).
struct Mix {
  CombatWorld w;
  engine::MixingCamera* mix = nullptr;
  MixingCameraController* controller = nullptr;

  Mix() {
    engine::SceneObject* root = w.engine().CreateObject("Mix");
    mix = root->AddComponent<engine::MixingCamera>();
    for (int i = 0; i < 3; ++i) w.engine().CreateObject("Child" + std::to_string(i), root)->AddComponent<engine::VirtualCamera>();
    mix->weights = {1, 0, 0};
    engine::SceneObject* o = w.engine().activeScene().CreateObject("MixingCameraController", nullptr, true);
    controller = o->AddComponent<MixingCameraController>();
    controller->mixCam.Reset(mix);
    controller->gameCameraIndex = 1;
    controller->awakeCamIndex = 0;
    controller->easeType = engine::Ease::Linear;
    w.engine().FinishConstruction(*o);
  }
  std::vector<float> weights() { return {mix->GetWeight(0), mix->GetWeight(1), mix->GetWeight(2)}; }
};

void ExpectWeights(const std::vector<float>& got, const std::vector<float>& want, float tol = 1e-3f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "child " << i;
}

}  // namespace

TEST(MixingCameraController, IndexZeroStandsForTheGameCamera) {
  Mix m;
  m.w.Step(2);
  ExpectWeights(m.weights(), {1, 0, 0});  // the creation-time call is ignored: the scene's weights hold
  m.controller->SetCamera(0, 0);          // index 0 is the game camera, child 1
  m.w.Step(2);
  ExpectWeights(m.weights(), {0, 1, 0});
  EXPECT_EQ(&MixingCameraController::Instance(), m.controller);
  m.controller->SetChangeDuration(0.5f);
  m.controller->SetCamera(2);
  m.w.StepSeconds(0.25);
  ExpectWeights(m.weights(), {0, 0.5f, 0.5f}, 0.05f);
  m.w.StepSeconds(0.3);
  ExpectWeights(m.weights(), {0, 0, 1});
  m.controller->SetCamera(7, 0);  // no such child: everything to 0
  m.w.Step(2);
  ExpectWeights(m.weights(), {0, 0, 0});
}

TEST(MixingCameraController, ANewBlendStartsFromTheWeightsReached) {
  Mix m;
  m.controller->SetCamera(1, 0);
  m.w.Step(2);
  m.controller->SetCamera(2, 1);
  m.w.StepSeconds(0.3);
  const std::vector<float> reached = m.weights();
  EXPECT_NEAR(reached[2], 0.3f, 0.03f);
  m.controller->SetCamera(1, 1);
  m.w.StepSeconds(0.5);
  // Half way from the weights reached to the new target.
  ExpectWeights(m.weights(), {0, reached[1] + (1 - reached[1]) * 0.5f, reached[2] * 0.5f}, 0.03f);
  m.w.StepSeconds(0.6);
  ExpectWeights(m.weights(), {0, 1, 0});
}

TEST(MixingCameraController, CallsWhileDisabledAreIgnored) {
  Mix m;
  m.controller->SetEnabled(false);
  m.controller->SetCamera(2, 0);
  m.w.Step(2);
  ExpectWeights(m.weights(), {1, 0, 0});
}

// A short blend called during a long one: the long one's tweens are killed, so once the short
// blend has ended nothing pulls the weights back toward the old camera.
TEST(MixingCameraController, AShortBlendDuringALongOneEndsItForGood) {
  Mix m;
  m.controller->SetCamera(1, 0);
  m.w.Step(2);
  m.controller->SetCamera(2, 2);
  m.w.StepSeconds(0.2);
  m.controller->SetCamera(1, 0.1f);
  m.w.StepSeconds(1);
  ExpectWeights(m.weights(), {0, 1, 0});
}

// The end camera as the game sets it up (pitched down 50 degrees, following the player's crowd
// from 11 up and 5 back), with the duel's framing. Wherever the player's crowd ended its run,
// every member of both crowds, feet and heads, falls inside the 540 x 960 view once the camera
// has settled.
TEST(DuelFraming, BothCrowdsFitTheViewWhateverThePlayersX) {
  for (float x : {-3.7f, 0.f, 3.7f}) {
    CombatWorld w;
    w.xLimit = 3.7f;
    engine::SceneObject* o = w.engine().activeScene().CreateObject("End", nullptr, true);
    o->transform().SetPosition({0, 11, -5});
    o->transform().SetRotation(engine::math::FromEuler({50, 0, 0}));
    auto* vcam = o->AddComponent<engine::VirtualCamera>();
    vcam->followOffset = {0, 11, -5};
    vcam->damping = {0.4f, 0.4f, 0.4f};
    auto* framing = o->AddComponent<DuelFraming>();
    framing->playerCrowd = w.playerRef;
    framing->enemyCrowd = w.enemyRef;
    o->AddComponent<EndGameCamera>()->crowdRef = w.playerRef;
    w.engine().FinishConstruction(*o);
    Crowd* crowd = w.MakeCrowd(24, {x, 0, 80});
    w.StepSeconds(1);  // the blob spreads
    EnemyCrowd* enemies = w.MakeEnemyCrowd(9, {0, 0, 89});  // a row 6.4 wide across the track
    w.StepSeconds(2);  // standing (not running): the end phase

    const engine::CameraState& s = vcam->state();
    const engine::Quaternion toCamera = glm::inverse(s.rawOrientation);
    const float halfV = std::tan(glm::radians(s.fieldOfView) / 2), halfH = halfV * 540.f / 960.f;
    int outside = 0;
    for (Crowd* c : {crowd, static_cast<Crowd*>(enemies)})
      for (auto& a : c->SpawnedAgents())
        for (float head : {0.f, 1.6f}) {
          const Vector3 v = toCamera * (a->transform().position() + Vector3(0, head, 0) - s.rawPosition);
          if (v.z <= 0 || std::abs(v.x) > v.z * halfH || std::abs(v.y) > v.z * halfV) ++outside;
        }
    EXPECT_EQ(outside, 0) << "crowd at x " << x;
    // Not a view from afar either: the crowds fill a good part of it.
    EXPECT_LT(glm::length(s.rawPosition - Vector3(x / 2, 0, 84.5f)), 25) << "crowd at x " << x;
  }
}
