// The crowd, its members and the duel, in a code-built world with real physics and a scripted
// pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/Haptics.h"
#include "tests/game/combat/CombatWorld.h"

using combat_test::CombatWorld;
using engine::Vector3;

namespace {

float X(engine::Component* c) { return c->transform().position().x; }
float Z(engine::Component* c) { return c->transform().position().z; }

}  // namespace

// xLimit 3, the only member (the cached right-most) at the crowd's centre. Sensitivity 60 at
// 60 fps makes a drag of the full screen width one world unit.
TEST(Crowd, DragIsClampedByTheOutermostMember) {
  struct Case {
    float startX, dragPixels, expectedX;
  };
  const Case cases[] = {
      {2.5f, 540, 3.0f},    // +1.0 would leave the track: clamped to end on +3
      {2.5f, 270, 3.0f},    // +0.5 lands exactly on the limit: not clamped, same place
      {2.5f, -540, 1.5f},   // leftward: the right-most member never clamps
      {-2.5f, -540, -3.0f}, // the same on the left side
      {-2.5f, 540, -1.5f},
      {3.5f, 54, 3.0f},     // already beyond: a step towards the limit pulls back the overshoot
      {3.5f, -54, 3.4f},    // ... and one away from it is not affected
  };
  for (const Case& c : cases) {
    CombatWorld w;
    w.crowdSpeed = 0;
    Crowd* crowd = w.MakeCrowd(1, {c.startX, 0, 0});
    crowd->OnInGameEnter();
    w.Step();
    w.Press(100);
    w.Step();  // the press frame: no delta
    w.DragTo(100 + c.dragPixels);
    w.Step();
    EXPECT_NEAR(X(crowd), c.expectedX, 1e-4f) << "start " << c.startX << " drag " << c.dragPixels;
  }
}

TEST(Crowd, TheSameFingerMotionMovesHalfAsFarAtSixtyAsAtThirtyFps) {
  auto travel = [](float fps) {
    CombatWorld w(1.f / fps);
    w.crowdSpeed = 0;
    w.xLimit = 100;
    Crowd* crowd = w.MakeCrowd(1);
    crowd->OnInGameEnter();
    w.Press(100);
    w.Step();
    const int frames = static_cast<int>(fps / 2);  // half a second, 200 pixels in all
    for (int i = 1; i <= frames; ++i) {
      w.DragTo(100 + 200.f * i / frames);
      w.Step();
    }
    w.Release();
    w.Step();
    return X(crowd);
  };
  const float at30 = travel(30), at60 = travel(60);
  EXPECT_GT(at30, 0);
  EXPECT_NEAR(at60, at30 / 2, 1e-4f);
}

TEST(Crowd, PressAndReleaseInOneFrameOrWhileWaitingMoveNothing) {
  CombatWorld w;
  Crowd* crowd = w.MakeCrowd(1);
  w.Press(100);
  w.DragTo(500);
  w.Step(5);  // waiting: nothing is read
  EXPECT_FLOAT_EQ(X(crowd), 0);
  EXPECT_FLOAT_EQ(Z(crowd), 0);
  w.Release();
  w.Step();
  crowd->OnInGameEnter();
  w.Press(100);
  w.Release();
  w.Step();  // pressed and released between two frames: a tap, no drag
  w.DragTo(400);
  w.Step();
  EXPECT_FLOAT_EQ(X(crowd), 0);
  EXPECT_GT(Z(crowd), 0);  // but it runs
}

TEST(Crowd, LiftingAndPressingAgainBetweenTwoFramesStartsANewDrag) {
  CombatWorld w;
  w.crowdSpeed = 0;
  Crowd* crowd = w.MakeCrowd(1);
  crowd->OnInGameEnter();
  w.Press(100);
  w.Step();
  w.Release();
  w.Press(200);
  w.Step();  // the release
  w.Step();  // the new press, a frame later
  w.DragTo(300);
  w.Step();
  EXPECT_GT(X(crowd), 0.1f);
}

TEST(Crowd, MultiplySpawnsAroundTheCentre) {
  struct Case {
    int members, multiplier, expected;
  };
  for (const Case c : {Case{4, 3, 12}, Case{4, 1, 4}, Case{4, 0, 4}, Case{4, -2, 4}, Case{0, 3, 0}}) {
    CombatWorld w;
    Crowd* crowd = w.MakeCrowd(c.members, {1, 0, 2});
    crowd->Multiply(c.multiplier);
    ASSERT_EQ(crowd->SpawnedAgents().size(), static_cast<size_t>(c.expected)) << c.members << " x" << c.multiplier;
    for (auto& a : crowd->SpawnedAgents()) {
      EXPECT_LE(std::abs(X(a.get()) - 1), 0.1f + 1e-5f);
      EXPECT_LE(std::abs(Z(a.get()) - 2), 0.1f + 1e-5f);
      EXPECT_EQ(a->transform().parent(), &crowd->transform());
    }
  }
}

// A runaway factor fills the crowd up to its bound and no further, with one line in the log for
// the crowd's life, however often it asks again.
TEST(Crowd, MultiplyStopsAtTheMostACrowdHoldsWithOneLogLine) {
  engine::LogCapture log;
  CombatWorld w;
  Crowd* crowd = w.MakeCrowd(Crowd::kMaxMembers / 2 + 7);
  EXPECT_TRUE(log.Errors().empty());
  crowd->Multiply(10);
  EXPECT_EQ(static_cast<int>(crowd->SpawnedAgents().size()), Crowd::kMaxMembers);
  crowd->Multiply(1'000'000);
  EXPECT_EQ(static_cast<int>(crowd->SpawnedAgents().size()), Crowd::kMaxMembers);
  const std::string line = "Crowd \"Crowd\" holds " + std::to_string(Crowd::kMaxMembers) +
                           " members, the most a crowd can; no more are spawned.";
  EXPECT_EQ(log.Errors(), std::vector<std::string>{line});
}

TEST(Crowd, MembersSpreadIntoABlobAndKeepUpWithTheCrowd) {
  CombatWorld w;
  Crowd* crowd = w.MakeCrowd(20);
  crowd->OnInGameEnter();
  w.StepSeconds(2);
  float minGap = 1e9f;
  auto& agents = crowd->SpawnedAgents();
  for (size_t i = 0; i < agents.size(); ++i)
    for (size_t j = i + 1; j < agents.size(); ++j) {
      const Vector3 d = agents[i]->transform().position() - agents[j]->transform().position();
      minGap = std::min(minGap, std::sqrt(d.x * d.x + d.z * d.z));
    }
  EXPECT_GT(minGap, 0.3f);  // capsules of radius 0.25 pushed apart
  for (auto& a : agents) EXPECT_LT(std::abs(Z(a.get()) - Z(crowd)), 2.5f);
}

TEST(Crowd, DeathPulsesHapticsAtMostOncePerDelay) {
  for (const auto& [gap, pulses] : {std::pair{0.1, 1u}, std::pair{0.3, 2u}}) {
    CombatWorld w;
    Crowd* crowd = w.MakeCrowd(3);
    crowd->OnInGameEnter();
    w.StepSeconds(0.5);
    auto& haptics = w.engine().Get<engine::Haptics>();
    const auto before = haptics.pulses();
    crowd->SpawnedAgents()[0]->Die();
    w.StepSeconds(gap);
    crowd->SpawnedAgents()[0]->Die();
    EXPECT_EQ(haptics.pulses() - before, pulses) << "deaths " << gap << " s apart";
  }
}

TEST(Crowd, LastDeathRaisesOnLoseAndARepeatedReportRaisesItAgain) {
  CombatWorld w;
  Crowd* crowd = w.MakeCrowd(2);
  CrowdAgent* a = crowd->SpawnedAgents()[0].get();
  CrowdAgent* b = crowd->SpawnedAgents()[1].get();
  a->Die();
  EXPECT_EQ(w.counters.playerLost, 0);
  b->Die();
  EXPECT_EQ(w.counters.playerLost, 1);
  b->Die();
  EXPECT_EQ(w.counters.playerLost, 2);
}

TEST(CrowdAgent, MembersJoiningARunningCrowdRunAndFireFromTheirFirstFrame) {
  CombatWorld w;
  w.MakePools();
  Crowd* crowd = w.MakeCrowd(1);
  crowd->OnInGameEnter();
  crowd->StopShooting();
  w.Step();
  crowd->Multiply(2);
  w.Step(30);
  EXPECT_EQ(w.bulletPool->spawnedCount(), 0);  // running without fire
  crowd->StartShooting();
  crowd->Multiply(2);  // 4 members; the new two fire from their first frame
  w.Step();
  EXPECT_EQ(crowd->SpawnedAgents().size(), 4u);
  w.StepSeconds(0.26);
  EXPECT_EQ(w.bulletPool->spawnedCount(), 4);
}

TEST(CrowdAgent, RunningIntoAnObstacleKillsAndLeavesTheMemberBehind) {
  CombatWorld w;
  Crowd* crowd = w.MakeCrowd(1);
  CrowdAgent* member = crowd->SpawnedAgents()[0].get();
  w.MakeObstacle({0, 1, 3});
  crowd->OnInGameEnter();
  w.StepSeconds(1);
  EXPECT_TRUE(crowd->SpawnedAgents().empty());
  EXPECT_EQ(w.counters.playerLost, 1);
  EXPECT_EQ(member->transform().parent(), nullptr);  // moved out from under the crowd
  const float diedAt = Z(member);
  EXPECT_LT(diedAt, 3);
  w.StepSeconds(1);
  EXPECT_NEAR(Z(member), diedAt, 0.05f);
  EXPECT_GT(Z(crowd), diedAt + 4);
}

// Members of both crowds stand still; the player's at x -0.8, 0, 0.8 (and more), 10 units from
// the enemies. `lateThird` moves player member 2 back so its shot lands last.
struct Duel {
  CombatWorld w;
  Crowd* player = nullptr;
  EnemyCrowd* enemy = nullptr;
  Level* level = nullptr;

  Duel(int p, int e, bool lateThird = false, int bulletCapacity = 256, float bulletSpeed = 30) {
    w.bulletSpeed = bulletSpeed;
    w.MakePools(bulletCapacity);
    player = w.MakeCrowd(p);
    for (int i = 0; i < p; ++i) {
      auto& t = player->SpawnedAgents()[static_cast<size_t>(i)]->transform();
      t.SetPosition({(i - (p - 1) * 0.5f) * 0.8f, 0, lateThird && i == 2 ? -6.f : 0.f});
    }
    enemy = w.MakeEnemyCrowd(e, {0, 0, 10});
    level = w.MakeLevel();
    w.Step();
  }
};

TEST(Level, DuelOutcomes) {
  struct Case {
    int p, e;
    std::vector<int> playerSurvivors, enemySurvivors;  // positions in the starting lists
  };
  const Case cases[] = {{3, 2, {2}, {}}, {2, 5, {}, {2, 3, 4}}, {3, 3, {}, {}}};
  for (const Case& c : cases) {
    Duel d(c.p, c.e);
    std::vector<engine::Ref<CrowdAgent>> players = d.player->SpawnedAgents(), enemies = d.enemy->SpawnedAgents();
    d.level->OnEndPhaseEnter();
    d.w.StepSeconds(3);
    std::vector<int> alivePlayers, aliveEnemies;
    for (size_t i = 0; i < players.size(); ++i)
      for (auto& a : d.player->SpawnedAgents())
        if (a.get() == players[i].get()) alivePlayers.push_back(static_cast<int>(i));
    for (size_t i = 0; i < enemies.size(); ++i)
      for (auto& a : d.enemy->SpawnedAgents())
        if (a.get() == enemies[i].get()) aliveEnemies.push_back(static_cast<int>(i));
    EXPECT_EQ(alivePlayers, c.playerSurvivors) << c.p << " vs " << c.e;
    EXPECT_EQ(aliveEnemies, c.enemySurvivors) << c.p << " vs " << c.e;
    EXPECT_EQ(d.w.counters.playerLost > 0, c.playerSurvivors.empty());
    EXPECT_EQ(d.w.counters.enemyLost > 0, c.enemySurvivors.empty());
  }
}

// Every aimed shot arrives, whatever could lose it: a bullet fast enough to cross the 2-unit
// window between two frames; a pool with fewer bullets than shooters, which must not hand an
// aimed bullet in flight out again, while a member left without a bullet aims again once one is
// back (2 against 3 with 3 bullets: the third enemy fires last, at the last player).
TEST(Level, TheDuelEndsWhenAShotCouldBeLost) {
  struct Case {
    const char* what;
    int p, e, capacity;
    float speed;
    size_t playersLeft, enemiesLeft;
  };
  const Case cases[] = {
      {"a bullet that crosses 2 units between frames", 3, 2, 256, 400, 1, 0},
      {"a pool of 3 bullets for 5 shooters", 2, 3, 3, 30, 0, 1},
  };
  for (const Case& c : cases) {
    Duel d(c.p, c.e, false, c.capacity, c.speed);
    d.level->OnEndPhaseEnter();
    d.w.StepSeconds(5);
    EXPECT_EQ(d.player->SpawnedAgents().size(), c.playersLeft) << c.what;
    EXPECT_EQ(d.enemy->SpawnedAgents().size(), c.enemiesLeft) << c.what;
    EXPECT_EQ(d.w.counters.playerLost > 0, c.playersLeft == 0) << c.what;
    EXPECT_EQ(d.w.counters.enemyLost > 0, c.enemiesLeft == 0) << c.what;
  }
}

TEST(Level, ASecondHitOnAnEmptyCrowdRaisesItsLossAgain) {
  Duel d(3, 2, /*lateThird=*/true);  // players 0 and 2 both aim at enemy 0; player 2's shot lands last
  d.level->OnEndPhaseEnter();
  d.w.StepSeconds(3);
  EXPECT_EQ(d.w.counters.enemyLost, 2);
  EXPECT_EQ(d.w.counters.playerLost, 0);
}

TEST(Level, AimingAfterOneSecondAndTheFirstAimedShotsHalfASecondLater) {
  Duel d(2, 2);
  auto* controller = d.w.engine().assets().Create<engine::AnimatorController>("MemberController");
  auto* pose = d.w.engine().assets().Create<engine::AnimationClip>("Pose");
  pose->length = 1;
  controller->parameters = {{"Running", engine::AnimatorParameterType::Bool},
                            {"Shoot", engine::AnimatorParameterType::Trigger},
                            {"Dance", engine::AnimatorParameterType::Trigger}};
  controller->states = {{"Idle", pose}, {"Aim", pose}};
  engine::AnimatorTransition toAim;
  toAim.from = "Any";
  toAim.to = "Aim";
  toAim.conditions.push_back({"Shoot", engine::ConditionMode::True});
  controller->transitions = {toAim};
  ASSERT_TRUE(controller->Resolve().empty());
  CrowdAgent* member = d.player->SpawnedAgents()[0].get();
  auto* animator = member->gameObject().AddComponent<engine::Animator>();
  animator->controller = controller;
  member->animator.Reset(animator);

  const double start = d.w.now();
  d.level->OnEndPhaseEnter();
  double aimedAt = -1, firedAt = -1;
  while (d.w.now() - start < 2 && firedAt < 0) {
    d.w.Step();
    if (aimedAt < 0 && animator->IsInState("Aim")) aimedAt = d.w.now() - start;
    if (firedAt < 0 && member->TargetAgent()) firedAt = d.w.now() - start;
  }
  const double frame = d.w.world().dt() + 1e-6;
  EXPECT_NEAR(aimedAt, 1.0, frame);
  EXPECT_NEAR(firedAt, 1.5, frame);
}

TEST(Level, AnEmptyEnemyEntryIsLeftOutSoTheDuelCanEnd) {
  engine::LogCapture log;
  CombatWorld w;
  w.MakePools();
  Crowd* player = w.MakeCrowd(3);
  // Built as content would with a null in the list.
  engine::SceneObject* o = w.engine().activeScene().CreateObject("Enemies", nullptr, true);
  o->transform().SetPosition({0, 0, 10});
  auto* enemy = o->AddComponent<EnemyCrowd>();
  enemy->crowdRef = w.enemyRef;
  enemy->spawnedAgents.emplace_back();
  enemy->onLose.AddListener([&] { ++w.counters.enemyLost; });
  w.engine().FinishConstruction(*o);
  EXPECT_TRUE(log.Contains("spawnedAgents 0 is an empty reference"));
  EXPECT_TRUE(enemy->SpawnedAgents().empty());
  w.MakeLevel()->OnEndPhaseEnter();
  w.StepSeconds(2);
  for (auto& a : player->SpawnedAgents()) EXPECT_EQ(a->TargetAgent(), nullptr) << "nobody to aim at";
}

TEST(EndPhaseTrigger, OnlyACrowdRaisesItEachTimeItEnters) {
  engine::LogCapture log;
  CombatWorld w;
  Crowd* crowd = w.MakeCrowd(1);
  engine::SceneObject* line = w.engine().CreateObject("EndLine");
  line->SetLayer(combat_test::kTrack);
  line->transform().SetPosition({0, 1, 2});
  auto* box = line->AddComponent<engine::BoxCollider>();
  box->SetSize({10, 2, 0.4f});
  box->SetIsTrigger(true);
  int raised = 0;
  line->AddComponent<EndPhaseTrigger>()->OnTrigger.AddListener([&] { ++raised; });
  crowd->OnInGameEnter();
  w.StepSeconds(1);  // the crowd crosses; its member (not a crowd) crosses too
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(log.Count("blblbl : 1"), 1u);
  crowd->transform().SetPosition({0, 0, 0});  // back, and across again
  w.StepSeconds(1);
  EXPECT_EQ(raised, 2);
}

TEST(CrowdAgent, TheFireTimerRunsOnlyWhileFiringAndIsNotReset) {
  struct Case {
    float cooldown;
    double firing1, pause, firing2;
    int expected;
  };
  // Cooldown 0: a bullet every frame. 0.5 s cooldown: 0.3 s firing, a pause, 0.2 s more gives the
  // first shot; stopping and starting leave the timer as it was.
  for (const Case c : {Case{0, 0.1, 0, 0, 6}, Case{0.5f, 0.3, 1.0, 0.21, 1}, Case{0.5f, 0.3, 1.0, 0.15, 0}}) {
    CombatWorld w;
    w.shootingCooldown = c.cooldown;
    w.MakePools();
    Crowd* crowd = w.MakeCrowd(1);
    crowd->StartShooting();
    w.Step();  // the member reads the crowd before its first frame
    const int before = w.bulletPool->spawnedCount();
    w.StepSeconds(c.firing1);
    crowd->StopShooting();
    w.StepSeconds(c.pause);
    crowd->StartShooting();
    w.StepSeconds(c.firing2);
    EXPECT_EQ(w.bulletPool->spawnedCount() - before, c.expected) << "cooldown " << c.cooldown << ", then " << c.firing2;
  }
}

// The clamp follows the outermost member, not the centre, and it is found again a quarter of a
// second after the crowd changes: a member that multiplying put further out, or the one left
// when the outermost dies. The drag is 5 units (sensitivity 300), so every case clamps.
TEST(Crowd, TheDragClampFollowsTheOutermostMemberFoundAgainAfterAChange) {
  struct Case {
    const char* what;
    std::vector<float> memberX;  // placed before the change
    int multiply;                // 0: none
    int kill;                    // index of the member that dies, -1: none
    float drag;                  // in screen widths
  };
  const Case cases[] = {
      {"a spread crowd, to the right", {-1, 0, 1}, 0, -1, 1},
      {"a spread crowd, to the left", {-1, 0, 1}, 0, -1, -1},
      {"a newcomer by the centre is further right than the only member", {-1}, 2, -1, 1},
      {"the outermost died: the next one clamps", {-1, 1}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    CombatWorld w;
    w.crowdSpeed = 0;
    w.sensitivity = 300;
    Crowd* crowd = w.MakeCrowd(static_cast<int>(c.memberX.size()));
    for (size_t i = 0; i < c.memberX.size(); ++i)
      crowd->SpawnedAgents()[i]->transform().SetPosition({c.memberX[i], 0, 0});
    crowd->OnInGameEnter();
    w.StepSeconds(0.3);  // the crowd's first look for its outermost members
    if (c.multiply) crowd->Multiply(c.multiply);
    if (c.kill >= 0) crowd->SpawnedAgents()[static_cast<size_t>(c.kill)]->Die();
    w.StepSeconds(0.3);
    float outermost = c.drag > 0 ? -1e9f : 1e9f;
    for (auto& a : crowd->SpawnedAgents())
      outermost = c.drag > 0 ? std::max(outermost, X(a.get())) : std::min(outermost, X(a.get()));
    const float expected = X(crowd) + (c.drag > 0 ? 3.f : -3.f) - outermost;
    w.Press(270);
    w.Step();
    w.DragTo(270 + 540 * c.drag);
    w.Step();
    EXPECT_NEAR(X(crowd), expected, 0.05f) << c.what;
  }
}

namespace {

// An animator on the member with the crowd's three parameters and one state.
engine::Animator* GiveAnimator(CombatWorld& w, CrowdAgent* member) {
  auto& assets = w.engine().assets();
  auto* controller = assets.Find<engine::AnimatorController>("MemberParameters");
  if (!controller) {
    controller = assets.Create<engine::AnimatorController>("MemberParameters");
    auto* pose = assets.Create<engine::AnimationClip>("Stand");
    pose->length = 1;
    controller->parameters = {{"Running", engine::AnimatorParameterType::Bool},
                              {"Shoot", engine::AnimatorParameterType::Trigger},
                              {"Dance", engine::AnimatorParameterType::Trigger}};
    controller->states = {{"Idle", pose}};
    EXPECT_TRUE(controller->Resolve().empty());
  }
  auto* animator = member->gameObject().AddComponent<engine::Animator>();
  animator->controller = controller;
  member->animator.Reset(animator);
  return animator;
}

}  // namespace

// What the phases do to the members: entering the run sets "Running" (also on a member that
// joins later), leaving it clears "Running" and stops every member's fire, a win sets "Dance";
// the level's confetti comes on with the win.
TEST(CrowdAgent, PhasesRunStopDanceAndTheWinsConfetti) {
  CombatWorld w;
  w.MakePools();
  Crowd* crowd = w.MakeCrowd(2);
  engine::Animator* first = GiveAnimator(w, crowd->SpawnedAgents()[0].get());
  crowd->OnInGameEnter();
  w.Step();
  EXPECT_TRUE(first->GetBool("Running"));
  crowd->Multiply(2);  // two join the running crowd; they run from their first frame
  ASSERT_EQ(crowd->SpawnedAgents().size(), 4u);
  engine::Animator* late = GiveAnimator(w, crowd->SpawnedAgents()[3].get());
  w.Step();
  EXPECT_TRUE(late->GetBool("Running")) << "a late joiner runs too";
  w.StepSeconds(0.5);
  EXPECT_GT(w.bulletPool->spawnedCount(), 0);

  crowd->OnInGameExit();
  EXPECT_FALSE(first->GetBool("Running"));
  EXPECT_FALSE(late->GetBool("Running"));
  const int fired = w.bulletPool->spawnedCount();
  w.StepSeconds(1);
  EXPECT_EQ(w.bulletPool->spawnedCount(), fired) << "nobody fires once the run is over";
  for (auto& a : crowd->SpawnedAgents()) EXPECT_FALSE(a->shooting());

  EXPECT_FALSE(first->GetBool("Dance"));
  crowd->TriggerWin();
  EXPECT_TRUE(first->GetBool("Dance"));
  EXPECT_TRUE(late->GetBool("Dance"));

  Level* level = w.MakeLevel();
  engine::SceneObject* confetti = w.engine().CreateObject("Confetti");
  confetti->SetActive(false);
  level->confettis.Reset(confetti);
  level->OnWinEnter();
  EXPECT_TRUE(confetti->activeSelf());
}

// A member that dies stops taking hits (its collider off), its body shrinks to nothing in a tenth
// of a second and its splash grows to full size where it fell, with its splash effect playing.
TEST(CrowdAgent, ADyingMemberLosesItsColliderShrinksAndLeavesASplash) {
  CombatWorld w;
  Crowd* crowd = w.MakeCrowd(2);
  CrowdAgent* member = crowd->SpawnedAgents()[0].get();
  engine::SceneObject* body = w.engine().CreateObject("Body", &member->gameObject());
  engine::SceneObject* splash = w.engine().CreateObject("Splash", &member->gameObject());
  splash->transform().SetLocalScale(engine::Vector3(0));
  engine::SceneObject* fxObject = w.engine().CreateObject("SplashFX", &member->gameObject());
  fxObject->SetActive(false);
  auto* fx = fxObject->AddComponent<engine::ParticleSystem>();
  fx->playOnAwake = false;
  fxObject->SetActive(true);
  member->visualObject.Reset(body);
  member->splashImage.Reset(splash);
  member->splashFX.Reset(fx);
  w.Step();
  auto* collider = member->gameObject().GetComponent<engine::Collider>();
  ASSERT_TRUE(collider->enabled());
  ASSERT_FALSE(fx->isPlaying());
  member->Die();
  EXPECT_FALSE(collider->enabled());
  EXPECT_TRUE(fx->isPlaying());
  w.StepSeconds(0.3);
  EXPECT_NEAR(body->transform().localScale().x, 0, 1e-4f);
  EXPECT_NEAR(splash->transform().localScale().x, 1, 1e-3f);
}

// An aimed shot: the member turns to face its target, up or down too, and its bullet leaves with
// the member's rotation, aimed at the target and without a collider.
TEST(CrowdAgent, ShootTargetFacesTheTargetAndFiresAnAimedBulletWithoutCollider) {
  CombatWorld w;
  w.MakePools();
  Crowd* crowd = w.MakeCrowd(1);
  EnemyCrowd* enemies = w.MakeEnemyCrowd(1, {3, 4, 10});
  w.Step();
  CrowdAgent* member = crowd->SpawnedAgents()[0].get();
  CrowdAgent* target = enemies->SpawnedAgents()[0].get();
  member->ShootTarget(target);
  const Vector3 toTarget = glm::normalize(target->transform().position() - member->transform().position());
  const Vector3 facing = member->transform().forward();
  EXPECT_NEAR(facing.x, toTarget.x, 1e-4f);
  EXPECT_NEAR(facing.y, toTarget.y, 1e-4f) << "pitched up toward a target above";
  EXPECT_NEAR(facing.z, toTarget.z, 1e-4f);
  ASSERT_EQ(w.bulletPool->spawnedCount(), 1);
  Bullet* bullet = nullptr;
  for (auto& child : w.bulletPool->gameObject().children())
    if (child->activeSelf()) bullet = child->GetComponent<Bullet>();
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->Target(), target);
  EXPECT_FALSE(bullet->gameObject().GetComponent<engine::Collider>()->enabled());
  EXPECT_NEAR(bullet->transform().forward().y, toTarget.y, 1e-4f);
}

// The duel's staging: the shots leave one after another, so both counts tick down over many
// frames; the last kill plays in slow motion and the time scale is given back; from the first
// shot to the end of the slow motion takes 1 to 4 s of real time, whatever the crowds' sizes;
// and the outcome is the volley's (the larger side keeps the difference).
TEST(Level, TheDuelIsStagedLongEnoughToReadAndItsSlowMotionIsUndone) {
  struct Case {
    int p, e;
  };
  for (const Case c : {Case{1, 1}, Case{3, 2}, Case{2, 5}, Case{12, 9}, Case{60, 45}}) {
    Duel d(c.p, c.e);
    d.level->OnEndPhaseEnter();
    const engine::Time& time = d.w.engine().time();
    size_t players = d.player->SpawnedAgents().size(), enemies = d.enemy->SpawnedAgents().size();
    int tickFrames = 0;
    float slowest = 1;
    for (int frame = 0; frame < 60 * 8 && d.level->duelSeconds() < 0; ++frame) {
      d.w.Step();
      const size_t p = d.player->SpawnedAgents().size(), e = d.enemy->SpawnedAgents().size();
      if (p < players || e < enemies) ++tickFrames;
      players = p, enemies = e;
      slowest = std::min(slowest, time.timeScale);
    }
    const std::string what = std::to_string(c.p) + " vs " + std::to_string(c.e);
    EXPECT_GE(d.level->duelSeconds(), 1.0) << what;
    EXPECT_LE(d.level->duelSeconds(), 4.0) << what;
    EXPECT_LT(slowest, 0.5f) << what << ": the last kill in slow motion";
    EXPECT_EQ(time.timeScale, 1.f) << what << ": and the time scale given back";
    EXPECT_EQ(players, static_cast<size_t>(std::max(0, c.p - c.e))) << what;
    EXPECT_EQ(enemies, static_cast<size_t>(std::max(0, c.e - c.p))) << what;
    if (std::min(c.p, c.e) >= 9) {
      EXPECT_GE(tickFrames, 6) << what << ": the counts tick down, not all at once";
    }
  }
}

// Slow motion shares time with the ads manager (which holds the scale at 0 during an ad) and the
// pause (which freezes time apart): while either holds the game, the slow motion waits; a scale
// someone else set is left alone; and a level removed during its slow motion gives it back.
TEST(Level, SlowMotionLeavesTheTimeScaleToWhoeverHoldsIt) {
  enum class Then { Ad, Pause, LevelRemoved };
  for (Then then : {Then::Ad, Then::Pause, Then::LevelRemoved}) {
    Duel d(3, 2);
    engine::Time& time = d.w.engine().time();
    d.level->OnEndPhaseEnter();
    for (int i = 0; i < 60 * 5 && !d.level->slowMotion(); ++i) d.w.Step();
    ASSERT_TRUE(d.level->slowMotion());
    const float slow = time.timeScale;
    ASSERT_LT(slow, 1.f);
    if (then == Then::LevelRemoved) {
      d.w.engine().Destroy(&d.level->gameObject());
      d.w.Step();
      EXPECT_EQ(time.timeScale, 1.f) << "a removed level gives the scale back";
      continue;
    }
    if (then == Then::Ad) time.timeScale = 0;
    else time.paused = true;
    d.w.Step(180);
    EXPECT_TRUE(d.level->slowMotion()) << "frozen time does not use the slow motion up";
    EXPECT_EQ(time.timeScale, then == Then::Ad ? 0.f : slow) << "the holder's scale stays";
    if (then == Then::Ad) time.timeScale = 1;  // the ad closes
    else time.paused = false;
    d.w.Step(120);
    EXPECT_FALSE(d.level->slowMotion());
    EXPECT_EQ(time.timeScale, 1.f);
  }
}

// A crowd running straight at a thin solid post (a gate's): the runners go round it, none
// through it, and none is left behind it.
TEST(SolidPost, RunnersGoRoundItNotThroughIt) {
  {
    CombatWorld w;
    w.crowdSpeed = 6;
    Crowd* crowd = w.MakeCrowd(16);
    w.StepSeconds(1);  // the blob spreads
    engine::SceneObject* post = w.world().Create("Post");
    post->SetLayer(combat_test::kTrack);
    post->transform().SetPosition({0, 1.6f, 6});
    post->transform().SetLocalScale({0.22f, 3.2f, 0.35f});
    post->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
    post->AddComponent<SolidPost>();
    crowd->OnInGameEnter();
    float deepest = 0;
    for (int i = 0; i < 120; ++i) {
      w.Step();
      for (auto& a : crowd->SpawnedAgents()) {
        const Vector3 p = a->transform().position();
        const float dx = std::max(0.f, std::abs(p.x) - 0.11f), dz = std::max(0.f, std::abs(p.z - 6) - 0.175f);
        deepest = std::max(deepest, 0.25f - std::sqrt(dx * dx + dz * dz));
      }
    }
    EXPECT_LT(deepest, 0.2f) << "a runner went through the post";
    for (auto& a : crowd->SpawnedAgents()) EXPECT_GT(a->transform().position().z, 7) << "left behind the post";
  }
}
