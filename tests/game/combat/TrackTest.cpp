// Bullets, multiplier gates and destructible walls on the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/services/Haptics.h"
#include "game/framework/DataBank.h"
#include "game/framework/ScriptableEvent.h"
#include "game/combat/CrowdCounter.h"
#include "tests/game/combat/CombatWorld.h"

using combat_test::CombatWorld;
using engine::Vector3;

namespace {

// Every bullet out of the pool.
std::vector<Bullet*> Flying(CombatWorld& w) {
  std::vector<Bullet*> out;
  for (auto& child : w.bulletPool->gameObject().children())
    if (child->activeSelf())
      if (auto* b = child->GetComponent<Bullet>()) out.push_back(b);
  return out;
}

// One bullet fired along +z from `at`.
Bullet* Fire(CombatWorld& w, const Vector3& at) {
  engine::SceneObject* o = w.bulletPool->Spawn(at, engine::math::Identity(), &w.bulletPool->gameObject());
  return o ? o->GetComponent<Bullet>() : nullptr;
}

}  // namespace

TEST(Multiplier, TheCrowdMultipliesAndSwitchesTheTwinOff) {
  struct Case {
    int amount, members, expected;
  };
  for (const Case c : {Case{3, 5, 15}, Case{1, 5, 5}, Case{0, 5, 5}}) {
    CombatWorld w;
    Crowd* crowd = w.MakeCrowd(c.members);
    Multiplier* gate = w.MakeGate(c.amount, {0, 1, 2});
    Multiplier* twin = w.MakeGate(2, {3, 1, 2});
    gate->multiplierToDisable.Reset(twin);
    crowd->OnInGameEnter();
    w.StepSeconds(1);
    EXPECT_EQ(crowd->SpawnedAgents().size(), static_cast<size_t>(c.expected)) << "x" << c.amount;
    EXPECT_FALSE(twin->isOn());
    EXPECT_TRUE(gate->isOn());
  }
}

TEST(Multiplier, CopiesBulletsButNotCopiesYoungerThanATenthOfASecond) {
  CombatWorld w;
  w.MakePools();
  Multiplier* gate = w.MakeGate(3, {0, 1, 5});
  Multiplier* second = w.MakeGate(2, {0, 1, 6});  // 1 unit on: copies reach it after 1/30 s
  (void)gate;
  (void)second;
  Bullet* source = Fire(w, {0, 1, 0});
  w.StepSeconds(0.9);
  // x3 gives the source two copies; at x2 only the source is copied (the copies are too young).
  EXPECT_EQ(Flying(w).size(), 4u);
  for (Bullet* b : Flying(w)) {
    if (b == source) continue;
    const Vector3 p = b->transform().position();
    EXPECT_LE(std::abs(p.x), 0.1f + 1e-4f);
    EXPECT_GT(p.z, 6);
    EXPECT_NEAR(b->transform().localScale().x, 1, 1e-3f);  // grown back to full size in 0.5 s
  }
}

TEST(Multiplier, CopiesOfABulletFiredAtAnAngleFlyAlongTheTrack) {
  CombatWorld w;
  w.MakePools();
  w.MakeGate(2, {0, 1, 3});
  engine::SceneObject* o =
      w.bulletPool->Spawn({0, 1, 0}, engine::math::FromEuler({0, 10, 0}), &w.bulletPool->gameObject());
  Bullet* source = o->GetComponent<Bullet>();
  w.StepSeconds(0.2);
  ASSERT_EQ(Flying(w).size(), 2u);
  Bullet* copy = Flying(w)[0] == source ? Flying(w)[1] : Flying(w)[0];
  const engine::Vector3 before = copy->transform().position(), sourceBefore = source->transform().position();
  w.StepSeconds(0.2);
  const engine::Vector3 moved = copy->transform().position() - before;
  EXPECT_NEAR(moved.x, 0, 1e-3f);  // the copy flies straight down the track
  EXPECT_NEAR(moved.z, 0.2f * w.bulletSpeed, 0.6f);
  EXPECT_GT(source->transform().position().x - sourceBefore.x, 0.5f);  // the source keeps its angle
}

TEST(DestructibleWall, CountsDownAndBreaksOnce) {
  CombatWorld w;
  w.MakePools();
  DestructibleWall* wall = w.MakeWall(3, {0, 1, 5});
  engine::TextLabel* label = wall->healthText.get();
  auto& haptics = w.engine().Get<engine::Haptics>();
  const auto pulsesBefore = haptics.pulses();
  std::vector<std::string> shown{label->text};
  std::vector<engine::Ref<engine::SceneObject>> pieces;
  for (auto& p : wall->fracturedWall->children()) pieces.emplace_back(p.get());
  auto centre = [&] {
    Vector3 sum{0, 0, 0};
    for (auto& p : pieces) sum += p->transform().position();
    return sum / static_cast<float>(pieces.size());
  };
  const Vector3 standing = centre();
  for (int i = 0; i < 4; ++i) {
    Fire(w, {0, 1, 2.f});
    w.StepSeconds(0.2);
    shown.push_back(label->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0", "0"}));  // the fourth finds no wall
  EXPECT_TRUE(wall->broken());
  EXPECT_FALSE(label->gameObject().activeSelf());
  EXPECT_EQ(haptics.pulses() - pulsesBefore, 3u);  // each of the two hits, and the break
  EXPECT_GT(wall->gameObject().GetComponent<engine::ImpulseSource>()->generated(), 0u);
  w.StepSeconds(0.3);
  for (auto& p : pieces) ASSERT_TRUE(p);
  EXPECT_GT(centre().z, standing.z + 0.3f);  // flung forward
  EXPECT_GT(centre().y, standing.y + 0.3f);  // and up
  w.StepSeconds(0.5);
  for (auto& p : pieces) EXPECT_LT(p->transform().localScale().x, 1.f) << "shrinking from 1 s";
  w.StepSeconds(1.05);
  for (auto& p : pieces) EXPECT_FALSE(p) << "pieces are gone 2 s after the break";
}

TEST(DestructibleWall, AMemberRunningIntoItDiesAndTakesAPoint) {
  CombatWorld w;
  Crowd* crowd = w.MakeCrowd(1);
  DestructibleWall* wall = w.MakeWall(5, {0, 1, 3});
  crowd->OnInGameEnter();
  w.StepSeconds(1);
  EXPECT_EQ(wall->currentHealth(), 4);
  EXPECT_TRUE(crowd->SpawnedAgents().empty());
}

TEST(Bullet, BurstReturnsToThePoolAndBounceFallsAndShrinks) {
  for (CollisionType kind : {CollisionType::DestroyAndFX, CollisionType::Bounce}) {
    CombatWorld w;
    w.bulletKind = kind;
    w.MakePools();
    w.MakeObstacle({0, 1, 3}, {4, 2, 1.2f});
    Bullet* b = Fire(w, {0, 1, 0});
    w.StepSeconds(0.3);
    EXPECT_EQ(w.fxPool->spawnedCount(), 1);
    if (kind == CollisionType::DestroyAndFX) {
      EXPECT_TRUE(Flying(w).empty());
      continue;
    }
    EXPECT_FALSE(b->flying());
    const float y0 = b->transform().position().y;
    w.StepSeconds(0.4);
    EXPECT_LT(b->transform().position().y, y0);  // falls by gravity
    EXPECT_LT(b->transform().position().z, 3);   // stays before the obstacle
    w.StepSeconds(1);
    EXPECT_NEAR(b->transform().localScale().x, 0, 1e-4f);  // shrunk away after delay + time
    EXPECT_EQ(Flying(w).size(), 1u);                        // not returned to the pool
  }
}

TEST(Bullet, AnAimedBulletPassesThroughEverythingAndIsNotCopied) {
  CombatWorld w;
  w.MakePools();
  w.MakeGate(3, {0, 1, 3});
  DestructibleWall* wall = w.MakeWall(5, {0, 1, 6});
  w.MakeObstacle({0, 1, 9});
  EnemyCrowd* enemies = w.MakeEnemyCrowd(1, {0, 0, 14});
  Bullet* b = Fire(w, {0, 1, 0});
  b->SetTarget(enemies->SpawnedAgents()[0].get());
  b->DisableCollider();
  w.StepSeconds(1);
  EXPECT_EQ(wall->currentHealth(), 5);
  EXPECT_TRUE(enemies->SpawnedAgents().empty()) << "killed by the distance test";
  EXPECT_EQ(w.counters.enemyLost, 1);
  EXPECT_EQ(w.bulletPool->spawnedCount(), 0) << "no copies; the burst returned it";
}

TEST(DestructibleWall, OnlyTheLastWallRaisesItsEventAndOnlyWhenItBreaks) {
  CombatWorld w;
  auto* event = w.engine().assets().Create<ScriptableEvent>("LastWall");
  int raised = 0;
  EventProvider<>::RegisterEvent("LastWall", Handler<>::Bound(&raised, 1, [&] { ++raised; }));
  DestructibleWall* last = w.MakeWall(2, {0, 1, 5});
  DestructibleWall* other = w.MakeWall(1, {0, 1, 9});
  last->lastOfLevel = true;
  last->onLastWallDestroyed = event;
  other->onLastWallDestroyed = event;
  other->TakeDamage();
  last->TakeDamage();
  EXPECT_EQ(raised, 0);
  last->TakeDamage();
  EXPECT_EQ(raised, 1);
}

// What the reactions answer: the gate taken (true for the worse of a pair, or a lone gate that
// adds nothing), every wall that breaks, every member an obstacle kills.
TEST(TrackMoments, GatesWallsAndObstaclesRaiseTheirEvents) {
  struct Gate {
    int amount, twin;  // twin 0: a lone gate
    bool worse;
  };
  for (const Gate c : {Gate{2, 3, true}, Gate{3, 2, false}, Gate{2, 2, false}, Gate{2, 0, false}, Gate{1, 0, true}}) {
    CombatWorld w;
    auto* event = w.engine().assets().Create<BoolScriptableEvent>("GateTaken");
    std::vector<bool> raised;
    EventProvider<bool>::RegisterEvent("GateTaken", Handler<const bool&>::Bound(&raised, 1, [&](const bool& v) {
      raised.push_back(v);
    }));
    Crowd* crowd = w.MakeCrowd(3);
    Multiplier* gate = w.MakeGate(c.amount, {0, 1, 2});
    gate->onCrowdPassed = event;
    if (c.twin) gate->multiplierToDisable.Reset(w.MakeGate(c.twin, {3, 1, 2}));
    crowd->OnInGameEnter();
    w.StepSeconds(1);
    EXPECT_EQ(raised, std::vector<bool>{c.worse}) << "x" << c.amount << " beside x" << c.twin;
  }

  CombatWorld w;
  auto* broken = w.engine().assets().Create<ScriptableEvent>("WallBroken");
  auto* blocked = w.engine().assets().Create<ScriptableEvent>("MemberBlocked");
  int walls = 0, members = 0;
  EventProvider<>::RegisterEvent("WallBroken", Handler<>::Bound(&walls, 1, [&] { ++walls; }));
  EventProvider<>::RegisterEvent("MemberBlocked", Handler<>::Bound(&members, 1, [&] { ++members; }));
  DestructibleWall* wall = w.MakeWall(2, {0, 1, 30});
  wall->onBroken = broken;
  wall->TakeDamage();
  EXPECT_EQ(walls, 0);
  wall->TakeDamage();
  EXPECT_EQ(walls, 1) << "every wall, not only the last of the level";

  Crowd* crowd = w.MakeCrowd(3);
  w.MakeObstacle({0, 1, 3}, {6, 2, 0.6f})->GetComponent<Obstacle>()->onMemberHit = blocked;
  crowd->OnInGameEnter();
  w.StepSeconds(1.5);
  EXPECT_TRUE(crowd->SpawnedAgents().empty());
  EXPECT_EQ(members, 3) << "one raise per member lost to the block";
}

// A gate's label reads "x" and its factor; once its twin is taken it is off for bullets too: a
// bullet through it is not copied, while one through the gate that is on is.
TEST(Multiplier, TheLabelShowsTheFactorAndADisabledTwinCopiesNoBullets) {
  CombatWorld w;
  w.MakePools();
  auto* label = w.engine().CreateObject("Label")->AddComponent<engine::TextLabel>();
  engine::SceneObject* o = w.engine().activeScene().CreateObject("Gate", nullptr, true);
  o->transform().SetPosition({3, 1, 3});
  o->SetLayer(combat_test::kTrack);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize({2, 2, 0.2f});
  box->SetIsTrigger(true);
  auto* twin = o->AddComponent<Multiplier>();
  twin->multiplyAmount = 4;
  twin->multiplyAmountText.Reset(label);
  w.engine().FinishConstruction(*o);
  EXPECT_EQ(label->text, "x4");

  Multiplier* gate = w.MakeGate(2, {-3, 1, 3});
  gate->multiplierToDisable.Reset(twin);
  Crowd* crowd = w.MakeCrowd(1, {-3, 0, 0});
  crowd->OnInGameEnter();
  crowd->StopShooting();
  w.StepSeconds(1);
  EXPECT_FALSE(twin->isOn());
  const std::pair<float, size_t> shots[] = {{3, 1u}, {-3, 2u}};  // through the twin, through the gate
  for (auto [x, flying] : shots) {
    w.bulletPool->DespawnAll();
    Fire(w, {x, 1, 0});
    w.StepSeconds(0.3);
    EXPECT_EQ(Flying(w).size(), flying) << "a bullet fired at x " << x;
  }
}

// A bullet handed out again starts clean: a bounced one flies straight again (no gravity, rotation
// frozen, full size, not shrinking away), and one that was aimed kills nobody as a plain shot.
TEST(Bullet, AReusedBulletForgetsItsBounceAndItsTarget) {
  CombatWorld w;
  w.bulletKind = CollisionType::Bounce;
  w.MakePools(1);
  w.MakeObstacle({0, 1, 3}, {4, 2, 1.2f});
  Bullet* b = Fire(w, {0, 1, 0});
  w.StepSeconds(0.3);
  ASSERT_FALSE(b->flying());
  auto* rb = b->gameObject().GetComponent<engine::Rigidbody>();
  ASSERT_TRUE(rb->useGravity());
  ASSERT_EQ(Fire(w, {10, 1, 0}), b) << "the only bullet, handed out again";
  EXPECT_TRUE(b->flying());
  EXPECT_FALSE(rb->useGravity());
  EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::FreezeRotation);
  w.StepSeconds(1.5);
  EXPECT_NEAR(b->transform().position().y, 1, 1e-3f) << "flies level";
  EXPECT_NEAR(b->transform().position().x, 10, 1e-3f);
  EXPECT_NEAR(b->transform().localScale().x, 1, 1e-4f) << "the old bounce's shrink is over";

  CombatWorld aimed;
  aimed.MakePools(1);
  EnemyCrowd* enemies = aimed.MakeEnemyCrowd(1, {0, 0, 8});
  Bullet* shot = Fire(aimed, {0, 1, -60});
  shot->SetTarget(enemies->SpawnedAgents()[0].get());
  shot->DisableCollider();
  aimed.bulletPool->DespawnAll();  // the level is left with the shot in flight
  ASSERT_EQ(Fire(aimed, {0, 1, 0}), shot);
  aimed.StepSeconds(1);
  EXPECT_EQ(enemies->SpawnedAgents().size(), 1u) << "a plain shot passes through members";
  EXPECT_EQ(aimed.counters.enemyLost, 0);
}

// What a passing crowd and a hit wall show: the gate's panel flashes for a moment and its label
// punches; every hit on a standing wall flashes its bricks and punches its counter; each pulses
// the phone (the wall at most every hapticInterval, bullets hit it many times a second).
TEST(Feedback, AGatePassedAndAWallHitFlashPunchAndPulse) {
  CombatWorld w;
  auto& haptics = w.engine().Get<engine::Haptics>();
  auto* flash = w.engine().assets().Create<engine::Material>("Flash");
  auto* plain = w.engine().assets().Create<engine::Material>("Plain");

  Multiplier* gate = w.MakeGate(2, {0, 1, 2});
  auto* panel = w.engine().CreateObject("Panel", &gate->gameObject())->AddComponent<engine::MeshRenderer>();
  panel->material.Reset(plain);
  auto* label = w.engine().CreateObject("Label", &gate->gameObject())->AddComponent<engine::TextLabel>();
  gate->flashRenderer.Reset(panel);
  gate->flashMaterial = flash;
  gate->multiplyAmountText.Reset(label);
  Crowd* crowd = w.MakeCrowd(3);
  crowd->OnInGameEnter();
  const auto before = haptics.pulses();
  float biggest = 1;
  for (int i = 0; i < 40 && !gate->flashing(); ++i) w.Step();
  ASSERT_TRUE(gate->flashing()) << "the crowd passed";
  EXPECT_EQ(panel->material.get(), flash);
  EXPECT_GT(haptics.pulses(), before);
  for (int i = 0; i < 12; ++i, w.Step()) biggest = std::max(biggest, label->transform().localScale().x);
  EXPECT_GT(biggest, 1.2f) << "the label punches";
  w.StepSeconds(0.5);
  EXPECT_FALSE(gate->flashing());
  EXPECT_EQ(panel->material.get(), plain);
  EXPECT_NEAR(label->transform().localScale().x, 1, 1e-4f);

  // A wall whose bricks draw, as the wall template's do.
  engine::SceneObject* o = w.engine().activeScene().CreateObject("Wall2", nullptr, true);
  engine::SceneObject* pieces = w.engine().CreateObject("Pieces", o);
  std::vector<engine::MeshRenderer*> bricks;
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject* p = w.engine().CreateObject("Brick" + std::to_string(i), pieces);
    p->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    bricks.push_back(p->AddComponent<engine::MeshRenderer>());
    bricks.back()->material.Reset(plain);
  }
  auto* counter = w.engine().CreateObject("Counter", o)->AddComponent<engine::TextLabel>();
  auto* wall = o->AddComponent<DestructibleWall>();
  wall->maxHealth = 10;
  wall->fracturedWall.Reset(pieces);
  wall->healthText.Reset(counter);
  wall->flashMaterial = flash;
  w.engine().FinishConstruction(*o);
  w.Step();
  const auto beforeHits = haptics.pulses();
  wall->TakeDamage();
  for (auto* b : bricks) EXPECT_EQ(b->material.get(), flash);
  wall->TakeDamage();  // at once: no second pulse
  EXPECT_EQ(haptics.pulses(), beforeHits + 1);
  biggest = 1;
  for (int i = 0; i < 6; ++i, w.Step()) biggest = std::max(biggest, counter->transform().localScale().x);
  EXPECT_GT(biggest, 1.1f) << "the counter punches";
  w.StepSeconds(0.3);
  for (auto* b : bricks) EXPECT_EQ(b->material.get(), plain) << "and the bricks are themselves again";
  wall->TakeDamage();
  EXPECT_EQ(haptics.pulses(), beforeHits + 2);
  EXPECT_EQ(counter->text, "7");
}

// The count bubble follows the crowd's centre and shows its size; a gate's gain pops as "+N" at
// once, deaths close together pop as one "-N".
TEST(CrowdCounter, FollowsTheCrowdAndPopsWhatItGainsAndLoses) {
  CombatWorld w;
  engine::SceneObject* o = w.engine().activeScene().CreateObject("Count", nullptr, true);
  auto* counter = o->AddComponent<CrowdCounter>();
  counter->crowdRef = w.playerRef;
  counter->label.Reset(w.engine().CreateObject("Bubble", o)->AddComponent<engine::TextLabel>());
  std::vector<engine::TextLabel*> pops;
  for (int i = 0; i < 3; ++i) {
    pops.push_back(w.engine().CreateObject("Pop" + std::to_string(i), o)->AddComponent<engine::TextLabel>());
    counter->pops.emplace_back(pops.back());
  }
  w.engine().FinishConstruction(*o);
  auto shownPops = [&] {
    std::vector<std::string> out;
    for (auto* p : pops)
      if (p->gameObject().activeSelf()) out.push_back(p->text);
    return out;
  };
  Crowd* crowd = w.MakeCrowd(5, {1, 0, 0});
  w.MakeGate(3, {1, 1, 3});
  w.Step();
  EXPECT_EQ(counter->label->text, "5");
  EXPECT_TRUE(shownPops().empty()) << "the first count is no change";
  crowd->OnInGameEnter();
  for (int i = 0; i < 60 && crowd->SpawnedAgents().size() == 5; ++i) w.Step();
  w.Step();
  EXPECT_EQ(counter->label->text, "15");
  EXPECT_EQ(shownPops(), std::vector<std::string>{"+10"});
  const Vector3 at = crowd->transform().position() + counter->offset;
  EXPECT_NEAR(glm::length(o->transform().position() - at), 0, 0.2f) << "over the crowd";

  crowd->OnInGameExit();
  w.StepSeconds(1);  // the "+10" has risen and gone
  EXPECT_TRUE(shownPops().empty());
  for (int i = 0; i < 4; ++i) crowd->SpawnedAgents()[0]->Die();
  w.Step();
  crowd->SpawnedAgents()[0]->Die();  // a moment later, within the gathering time
  w.StepSeconds(0.3);
  EXPECT_EQ(counter->label->text, "10");
  EXPECT_EQ(shownPops(), std::vector<std::string>{"-5"});

  // A stream of deaths, one every 0.15 s as in the duel's volley: one "-N" counts them all up
  // where it appeared, it does not stack a column of small ones.
  w.StepSeconds(1);
  ASSERT_TRUE(shownPops().empty());
  size_t most = 0;
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 8; ++i) {
    crowd->SpawnedAgents()[0]->Die();
    for (int s = 0; s < 9; ++s) {
      w.Step();
      most = std::max(most, shownPops().size());
      for (auto* p : pops)
        if (p->gameObject().activeSelf() && i > 0)
          lowest = std::min(lowest, p->transform().position().y), highest = std::max(highest, p->transform().position().y);
    }
  }
  EXPECT_EQ(counter->label->text, "2");
  EXPECT_EQ(most, 1u) << "one number at a time";
  EXPECT_EQ(shownPops(), std::vector<std::string>{"-8"});
  EXPECT_LT(highest - lowest, 0.3f) << "it sits where it appeared while the deaths go on";
  w.StepSeconds(1);
  EXPECT_TRUE(shownPops().empty()) << "then it rises and goes";
}
