// Trigger entries and collision starts: once per start on both sides, again after separating,
// nothing from disabled colliders or separated layers, and handlers that change the world.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "tests/engine/physics/PhysicsFixture.h"

using engine::Collider;
using engine::Rigidbody;
using engine::SceneObject;
using physics_test::ContactProbe;
using physics_test::PhysicsWorldTest;
using Strings = std::vector<std::string>;
using engine::Vector3;

namespace {

class Contacts : public ::testing::Test, public PhysicsWorldTest {
 protected:
  // A body flying along z at `speed` (velocity set every step, no gravity), from z = `z`.
  Rigidbody* Flyer(const std::string& name, float z, float speed, float radius = 0.25f) {
    Rigidbody* rb = Ball(name, {0, 0, z}, false, radius);
    Drive(&rb->gameObject(), [rb, speed](auto&) { rb->SetVelocity({0, 0, speed}); });
    return rb;
  }
};

TEST_F(Contacts, FlyingThroughATriggerEntersOnceAndAgainAfterComingBack) {
  SceneObject* gate = Object("gate", {0, 0, 5});
  Box(gate, {4, 4, 1}, /*trigger=*/true);
  Probe(gate);
  Rigidbody* ball = Flyer("ball", 0, 10);
  Probe(&ball->gameObject());

  Step(50);  // through the gate (about 7 steps inside) and 5 units past it
  EXPECT_EQ(rec().entries(), (Strings{"gate trigger ball", "ball trigger gate"}));
  EXPECT_GT(ball->position().z, 9.f) << "a trigger does not stop what enters it";

  rec().Clear();
  ball->gameObject().GetComponent<physics_test::Driver>()->fixed = [ball](auto&) { ball->SetVelocity({0, 0, -10}); };
  Step(50);
  EXPECT_EQ(rec().entries(), (Strings{"gate trigger ball", "ball trigger gate"})) << "re-entry after leaving";
}

TEST_F(Contacts, CollisionStartsOncePerContactOnBothSidesWithTheOtherCollider) {
  SceneObject* ground = Object("ground", {0, -0.5f, 0});
  Collider* groundBox = Box(ground, {10, 1, 10});
  Probe(ground);
  Rigidbody* ball = Ball("ball", {0, 1, 0});
  ContactProbe* ballProbe = Probe(&ball->gameObject());

  Step(100);  // falls, lands, rests for well over a second
  EXPECT_EQ(rec().entries(), (Strings{"ground collision ball", "ball collision ground"}));
  ASSERT_EQ(ballProbe->collisions.size(), 1u);
  const engine::Collision& hit = ballProbe->collisions[0];
  EXPECT_EQ(hit.collider, groundBox);
  EXPECT_EQ(hit.rigidbody, nullptr) << "the ground has no body";
  EXPECT_EQ(hit.thisCollider, ball->gameObject().GetComponent<Collider>());
  EXPECT_GT(hit.normal.y, 0.9f) << "normal points from the ground towards the ball";
  EXPECT_NEAR(hit.point.y, 0.f, 0.05f);
  EXPECT_NEAR(ball->position().y, 0.25f, 0.05f) << "rests on the ground";

  rec().Clear();
  ball->SetPosition({0, 2, 0});  // lifted: separates, falls, touches again
  Step(60);
  EXPECT_EQ(rec().entries(), (Strings{"ground collision ball", "ball collision ground"}));
}

TEST_F(Contacts, DisabledCollidersInactiveObjectsAndSeparatedLayersGiveNothing) {
  struct Case {
    const char* name;
    std::function<void(PhysicsWorldTest&, SceneObject& ground, SceneObject& ball)> setUp;
  };
  const Case cases[] = {
      {"ground collider disabled", [](auto&, SceneObject& g, SceneObject&) { g.GetComponent<Collider>()->SetEnabled(false); }},
      {"ball collider disabled", [](auto&, SceneObject&, SceneObject& b) { b.GetComponent<Collider>()->SetEnabled(false); }},
      {"ground inactive", [](auto&, SceneObject& g, SceneObject&) { g.SetActive(false); }},
      {"layers apart",
       [](PhysicsWorldTest& t, SceneObject& g, SceneObject& b) {
         g.SetLayer(3);
         b.SetLayer(5);
         t.physics().SetLayersTouch(3, 5, false);
       }},
  };
  for (const Case& c : cases) {
    PhysicsWorldTest t;
    SceneObject* ground = t.Object("ground", {0, -0.5f, 0});
    t.Box(ground, {10, 1, 10});
    t.Probe(ground);
    Rigidbody* ball = t.Ball("ball", {0, 1, 0});
    t.Probe(&ball->gameObject());
    c.setUp(t, *ground, ball->gameObject());
    t.Step(50);
    EXPECT_TRUE(t.rec().entries().empty()) << c.name;
    EXPECT_LT(ball->position().y, -1.f) << c.name << ": falls through";
  }
}

TEST_F(Contacts, LayersThatDoNotTouchThemselvesPassThroughEachOther) {
  physics().SetLayersTouch(1, 1, false);
  EXPECT_FALSE(physics().LayersTouch(1, 1));
  EXPECT_TRUE(physics().LayersTouch(1, 2));
  Rigidbody* a = Flyer("a", 0, 5);
  Rigidbody* b = Flyer("b", 2, -5);
  a->gameObject().SetLayer(1);
  b->gameObject().SetLayer(1);
  Probe(&a->gameObject());
  Step(40);
  EXPECT_TRUE(rec().entries().empty());
  EXPECT_GT(a->position().z, 3.f);
  EXPECT_LT(b->position().z, -1.f);
}

TEST_F(Contacts, SwitchingLayersAtRunTimeTakesEffect) {
  SceneObject* gate = Object("gate", {0, 0, 3});
  Box(gate, {4, 4, 1}, true);
  physics().SetLayersTouch(0, 2, false);
  Rigidbody* ball = Flyer("ball", 0, 10);
  Probe(&ball->gameObject());
  ball->gameObject().SetLayer(2);
  Step(25);
  EXPECT_TRUE(rec().entries().empty());
  EXPECT_GT(ball->position().z, 4.f);
  ball->SetPosition({0, 0, 0});
  ball->gameObject().SetLayer(1);
  Step(25);
  EXPECT_EQ(rec().entries(), (Strings{"ball trigger gate"}));
}

TEST_F(Contacts, DestroyingTheOtherObjectInsideAHandlerIsSafe) {
  // Three balls enter one gate in the same step; the gate destroys each at its entry.
  SceneObject* gate = Object("gate", {0, 0, 2});
  Box(gate, {6, 4, 1}, true);
  ContactProbe* gateProbe = Probe(gate);
  gateProbe->onTrigger = [this](ContactProbe&, Collider& other) { engine().Destroy(&other.gameObject()); };
  std::vector<engine::Ref<SceneObject>> balls;
  for (int i = 0; i < 3; ++i) {
    Rigidbody* b = Flyer("ball" + std::to_string(i), 0, 10);
    b->SetPosition({-2.f + 2.f * float(i), 0, 0});
    Probe(&b->gameObject());
    balls.emplace_back(&b->gameObject());
  }
  Step(1);  // everything has joined; nobody moves yet
  const int allocatedBefore = physics().stats().objectsAllocated;
  Step(10);
  // The gate hears every ball; a destroyed ball hears nothing more.
  EXPECT_EQ(rec().entries(), (Strings{"gate trigger ball0", "gate trigger ball1", "gate trigger ball2"}));
  for (auto& b : balls) EXPECT_FALSE(b) << "destroyed at the end of the frame";
  EXPECT_EQ(physics().stats().objectsAllocated, allocatedBefore - 3) << "their Bullet objects are freed";
  Step(5);
}

TEST_F(Contacts, AHandlerThatDisablesItsColliderSilencesItsOtherPairsOfTheStep) {
  // One ball enters two overlapping triggers in one step and switches its collider off at the first.
  for (const char* name : {"gateA", "gateB"}) {
    SceneObject* g = Object(name, {0, 0, 1});
    Box(g, {4, 4, 1}, true);
    Probe(g);
  }
  Rigidbody* ball = Flyer("ball", 0, 10);
  ContactProbe* probe = Probe(&ball->gameObject());
  probe->onTrigger = [](ContactProbe& p, Collider&) { p.gameObject().GetComponent<Collider>()->SetEnabled(false); };
  Step(5);
  // Pairs are dispatched in the order the colliders joined: gateA's pair first, gate side first.
  EXPECT_EQ(rec().entries(), (Strings{"gateA trigger ball", "ball trigger gateA"}));
}

TEST_F(Contacts, ObjectsSpawnedInsideAHandlerJoinAtTheNextStep) {
  SceneObject* gate = Object("gate", {0, 0, 1});
  Box(gate, {4, 4, 1}, true);
  ContactProbe* gateProbe = Probe(gate);
  int spawned = 0;
  gateProbe->onTrigger = [&](ContactProbe&, Collider& other) {
    if (other.gameObject().name() != "ball") return;
    // A copy placed inside the gate: it enters at the next step.
    Rigidbody* copy = Ball("copy" + std::to_string(spawned++), other.transform().position(), false);
    Probe(&copy->gameObject());
  };
  Rigidbody* ball = Flyer("ball", 0, 10);
  (void)ball;
  Step(10);
  EXPECT_EQ(spawned, 1);
  EXPECT_EQ(rec().Count("gate trigger copy0"), 1u);
  EXPECT_EQ(rec().Count("copy0 trigger gate"), 1u);
}

TEST_F(Contacts, ACompoundBodyReportsWhichOfItsCollidersTouched) {
  SceneObject* ground = Object("ground", {0, -0.5f, 0});
  Box(ground, {10, 1, 10});
  SceneObject* plank = Object("plank", {0, 1, 0});
  Collider* left = Box(plank, {1, 0.5f, 1});
  left->SetCenter({-1, 0, 0});
  Collider* right = Box(plank, {1, 0.5f, 1});
  right->SetCenter({1, 0.5f, 0});  // higher: lands second, if at all
  auto* rb = plank->AddComponent<Rigidbody>();
  rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
  ContactProbe* probe = Probe(plank);
  Step(80);
  ASSERT_EQ(probe->collisions.size(), 1u) << "only the low box touches the ground";
  EXPECT_EQ(probe->collisions[0].thisCollider, left);
  EXPECT_NEAR(plank->transform().position().y, 0.25f, 0.05f) << "rests on its low box";
}

TEST_F(Contacts, KinematicAndCodeMovedCollidersPushBodiesAndEnterTriggers) {
  // A static trigger moved by code onto a resting ball reports the entry.
  SceneObject* ground = Object("ground", {0, -0.5f, 0});
  Box(ground, {20, 1, 20});
  Rigidbody* ball = Ball("ball", {0, 0.25f, 0});
  Probe(&ball->gameObject());
  SceneObject* zone = Object("zone", {0, 0.5f, 5});
  Box(zone, {2, 2, 2}, true);
  Step(10);
  rec().Clear();
  Drive(zone, [](physics_test::Driver& d) { d.transform().Translate({0, 0, -0.2f}); });
  Step(30);
  EXPECT_EQ(rec().Count("ball trigger zone"), 1u);

  // A kinematic wall driven by code pushes the ball along.
  SceneObject* wall = Object("wall", {-3, 0.5f, 0});
  Box(wall, {1, 1, 4});
  auto* wallBody = wall->AddComponent<Rigidbody>();
  wallBody->SetIsKinematic(true);
  Drive(wall, [](physics_test::Driver& d) { d.transform().Translate({0.1f, 0, 0}); });
  Step(50);
  EXPECT_NEAR(wall->transform().position().y, 0.5f, 1e-4f) << "kinematic: no gravity";
  EXPECT_GT(ball->position().x, 1.f) << "pushed";
}

TEST_F(Contacts, PooledBulletsAmongACrowdHitAStillWallEachRoundAndNothingWhileParked) {
  // A packed crowd of frozen bodies gives the world hundreds of pairs; bullets on a layer that
  // touches only the wall's are parked (collider off, object inactive) when they hit it and
  // reused, in changing orders. The wall is kinematic and stands still until the end.
  for (int l = 0; l < engine::PhysicsWorld::kLayerCount; ++l) physics().SetLayersTouch(2, l, l == 0);
  using RC = engine::RigidbodyConstraints;
  for (int i = 0; i < 144; ++i) {
    Rigidbody* m = Ball("member", {-3.f + 0.5f * float(i % 12), 0, -10.f + 0.5f * float(i / 12)}, false, 0.3f);
    m->gameObject().SetLayer(1);
    m->SetConstraints(RC::FreezePositionX | RC::FreezePositionY | RC::FreezePositionZ | RC::FreezeRotation);
  }
  SceneObject* wall = Object("wall", {0, 0, 5});
  Box(wall, {20, 4, 1});
  wall->AddComponent<Rigidbody>()->SetIsKinematic(true);
  Probe(wall);
  std::vector<Rigidbody*> bullets;
  for (int i = 0; i < 8; ++i) {
    Rigidbody* b = Flyer("bullet" + std::to_string(i), -50, 20, 0.1f);  // far behind: waits
    b->gameObject().SetLayer(2);
    ContactProbe* probe = Probe(&b->gameObject());
    probe->onCollision = [](ContactProbe& p, const engine::Collision&) {
      p.gameObject().GetComponent<Collider>()->SetEnabled(false);
      p.gameObject().SetActive(false);
    };
    bullets.push_back(b);
  }
  Step(2);
  const engine::PhysicsStats crowdOnly = physics().stats();
  ASSERT_GT(crowdOnly.touchingPairs, 200);

  for (int round = 0; round < 3; ++round) {
    rec().Clear();
    for (size_t k = 0; k < bullets.size(); ++k) {
      Rigidbody* b = bullets[round == 1 ? bullets.size() - 1 - k : (k * 3 + size_t(round)) % bullets.size()];
      b->SetPosition({-3.5f + float(k), 0, 0});
      b->gameObject().GetComponent<Collider>()->SetEnabled(true);
      b->gameObject().SetActive(true);
      Step(round == 2 ? 1 : 0);  // the last round spawns them a step apart
    }
    Step(30);
    for (Rigidbody* b : bullets) {
      const std::string name = b->gameObject().name();
      EXPECT_EQ(rec().Count(name + " collision wall"), 1u) << name << " round " << round;
      EXPECT_EQ(rec().Count("wall collision " + name), 1u) << name << " round " << round;
      EXPECT_FALSE(b->gameObject().activeSelf()) << name << " parked at the wall";
    }
    EXPECT_EQ(physics().stats().touchingPairs, crowdOnly.touchingPairs) << "round " << round;
    EXPECT_EQ(physics().stats().objectsAllocated, crowdOnly.objectsAllocated) << "round " << round;
  }

  // Parked bullets moved into the wall are hit by nothing.
  rec().Clear();
  for (Rigidbody* b : bullets) b->SetPosition({0, 0, 5});
  Step(5);
  EXPECT_TRUE(rec().entries().empty());

  // The wall, still so far, starts moving and meets a resting ball on its layer.
  Rigidbody* ball = Ball("ball", {0, 0, 8}, false);
  Probe(&ball->gameObject());
  Step(5);
  Drive(wall, [](physics_test::Driver& d) { d.transform().Translate({0, 0, 0.1f}); });
  Step(30);
  EXPECT_EQ(rec().Count("ball collision wall"), 1u);
  EXPECT_GT(ball->position().z, 8.5f) << "pushed";

  for (Rigidbody* b : bullets) engine().Destroy(&b->gameObject());
  Step();
  EXPECT_EQ(physics().stats().objectsAllocated, crowdOnly.objectsAllocated - 8 + 1);
}

}  // namespace

// A body whose scale changes in flight (a tweened size) collides at its new size: its shape, its
// offset from the object and its triggers follow, and growing inside a trigger is no new entry.
TEST_F(Contacts, AScaledFlyingBodyTouchesAtItsNewSize) {
  struct Case {
    const char* name;
    Vector3 center;  // of the ball's sphere (radius 0.25), local units
    float scaleBefore, scaleAfter;
    bool hits;  // the post at x 1.35 to 1.85
  };
  const Case cases[] = {
      {"grown to reach", {0, 0, 0}, 1, 6, true},                  // radius 1.5
      {"shrunk from reaching", {0, 0, 0}, 6, 1, false},
      {"its centre scales too", {0.3f, 0, 0}, 1, 3, true},        // centre 0.9, radius 0.75
      {"shrunk to nothing", {0, 0, 0}, 6, 0, false},
  };
  for (const Case& c : cases) {
    PhysicsWorldTest t;
    SceneObject* post = t.Object("post", {1.6f, 0, 6});
    t.Box(post, {0.5f, 4, 0.5f});
    t.Probe(post);
    SceneObject* gate = t.Object("gate", {0, 0, 3});
    t.Box(gate, {8, 4, 4}, /*trigger=*/true);  // z 1 to 5
    t.Probe(gate);
    Rigidbody* ball = t.Ball("ball", {0, 0, 0}, /*gravity=*/false);
    ball->gameObject().GetComponent<engine::SphereCollider>()->SetCenter(c.center);
    ball->gameObject().transform().SetLocalScale(Vector3(c.scaleBefore));
    t.Drive(&ball->gameObject(), [ball](auto&) { ball->SetVelocity({0, 0, 10}); });
    t.Probe(&ball->gameObject());
      t.Step(10);  // z 2, in the gate
    ball->gameObject().transform().SetLocalScale(Vector3(c.scaleAfter));
    t.Step(40);
    const Strings gateEntries{"gate trigger ball", "ball trigger gate"};
    const Strings postHit{"post collision ball", "ball collision post"};
    Strings expected = gateEntries;
    if (c.hits) expected.insert(expected.end(), postHit.begin(), postHit.end());
    EXPECT_EQ(t.rec().entries(), expected) << c.name;
  }
}

// More contacts than the contact pool holds come from the heap: every ball lands and reports it.
TEST(ContactPool, ContactsBeyondThePoolStillTouchAndReport) {
  engine::EngineDef def;
  def.physics.contactPool = 16;
  testing_support::TestWorld world(0.02f, std::move(def));
  world.engine().time().fixedDeltaTime = 0.02f;
  testing_support::Recorder rec;
  SceneObject* ground = world.Create("ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
  std::vector<Rigidbody*> balls;
  for (int i = 0; i < 64; ++i) {
    SceneObject* b = world.Create("ball");
    b->transform().SetPosition({(i % 8) * 1.f - 4, 1, (i / 8) * 1.f - 4});
    b->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
    balls.push_back(b->AddComponent<Rigidbody>());
    auto* probe = b->AddComponent<ContactProbe>();
    probe->rec = &rec;
  }
  world.Step(100);
  EXPECT_EQ(rec.Count("ball collision ground"), 64u);
  for (Rigidbody* b : balls) EXPECT_NEAR(b->position().y, 0.25f, 0.05f);
}

// Bodies born on one spot overlap all at once (n² pairs for a moment) and push apart; the table of
// pairs left behind is rebuilt smaller on the way, and must still find every pair in it: a pair it
// loses is never dropped, and lingers after its bodies are gone.
TEST_F(Contacts, BodiesBornOnOneSpotSpreadAndEveryPairIsDroppedWithItsBodies) {
  std::vector<Rigidbody*> crowd;
  engine::Random random(7);
  for (int i = 0; i < 150; ++i) {
    Rigidbody* b = Ball("m" + std::to_string(i), {random.Range(-0.05f, 0.05f), 0, random.Range(-0.05f, 0.05f)}, false);
    b->SetDrag(8);
    b->SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
    crowd.push_back(b);
  }
  Step();
  ASSERT_GT(physics().stats().broadphasePairs, 10000) << "all overlap at first";
  Step(150);
  const int spread = physics().stats().broadphasePairs;
  ASSERT_LT(spread, 1000) << "spread out";

  // Two of them brought together again touch once.
  Probe(&crowd[0]->gameObject());
  crowd[0]->SetPosition(crowd[1]->position() + Vector3(0.3f, 0, 0));
  Step(3);
  EXPECT_EQ(rec().Count("m0 collision m1"), 1u);

  for (size_t i = 0; i < crowd.size(); i += 2) engine().Destroy(&crowd[i]->gameObject());
  Step();
  for (size_t i = 1; i < crowd.size(); i += 2) engine().Destroy(&crowd[i]->gameObject());
  Step();
  EXPECT_EQ(physics().stats().broadphasePairs, 0);
  EXPECT_EQ(physics().stats().manifolds, 0);
}

namespace {

// A crowd born on one spot, in a world with `partners` as its budget of same-layer partners per
// body: every ball overlaps every other at first.
struct Clump {
  testing_support::TestWorld world;
  testing_support::Recorder rec;
  std::vector<Rigidbody*> balls;

  Clump(int members, int partners, int threads = 1) : world(0.02f, Def(partners, threads)) {
    world.engine().time().fixedDeltaTime = 0.02f;
    engine::Random random(7);
    for (int i = 0; i < members; ++i) {
      SceneObject* o = world.Create("m" + std::to_string(i));
      o->transform().SetPosition({random.Range(-0.05f, 0.05f), 0, random.Range(-0.05f, 0.05f)});
      o->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
      auto* b = o->AddComponent<Rigidbody>();
      b->SetUseGravity(false);
      b->SetDrag(8);
      b->SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
      balls.push_back(b);
    }
  }
  static engine::EngineDef Def(int partners, int threads) {
    engine::EngineDef def;
    def.physics.sameLayerPartners = partners;
    def.physics.threads = threads;
    return def;
  }
  engine::PhysicsStats stats() { return world.engine().Get<engine::PhysicsWorld>().stats(); }
  // The deepest overlap left between two balls (0 when all stand apart).
  float DeepestOverlap() const {
    float deepest = 0;
    for (size_t i = 0; i < balls.size(); ++i)
      for (size_t j = i + 1; j < balls.size(); ++j)
        deepest = std::max(deepest, 0.5f - glm::distance(balls[i]->position(), balls[j]->position()));
    return deepest;
  }
};

// Each body is tested against a few of its kind at a time: the pairs beyond its budget wait, pass
// through, and take their turn as its other pairs end, until the crowd stands apart with none
// waiting. Without a budget every pair is tested at once.
TEST(PartnerBudget, ABurstOfBodiesIsTestedAFewPairsAtATimeAndStillEndsApart) {
  Clump limited(150, 16), unlimited(150, 0);
  limited.world.Step();
  unlimited.world.Step();
  EXPECT_GT(limited.stats().broadphasePairs, 10000) << "all overlap at first";
  EXPECT_LE(limited.stats().manifolds, 150 * 16 / 2);
  EXPECT_GT(limited.stats().waitingPairs, 5000);
  EXPECT_GT(unlimited.stats().manifolds, 10000);
  EXPECT_EQ(unlimited.stats().waitingPairs, 0);

  limited.world.Step(200);
  EXPECT_EQ(limited.stats().waitingPairs, 0);
  EXPECT_LT(limited.DeepestOverlap(), 0.05f) << "no pair is left passing through";

  // The budget is for bodies of one layer: a ball of another layer rolled into a clump whose
  // budgets are full meets it at once.
  Clump full(60, 4);
  SceneObject* other = full.world.Create("other");
  other->SetLayer(3);
  other->transform().SetPosition({-2, 0, 0});
  other->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
  auto* ball = other->AddComponent<Rigidbody>();
  ball->SetUseGravity(false);
  ball->SetVelocity({20, 0, 0});
  auto* probe = other->AddComponent<ContactProbe>();
  probe->rec = &full.rec;
  full.world.Step(6);
  ASSERT_GT(full.stats().waitingPairs, 100) << "the clump's budgets are full";
  EXPECT_GE(probe->collisions.size(), 1u);
}

// Which pairs wait is settled before the tests are shared out between threads: four threads give
// what one gives, to the bit.
TEST(PartnerBudget, FourThreadsGiveWhatOneGives) {
  Clump one(150, 16, 1), four(150, 16, 4);
  for (int step = 0; step < 60; ++step) {
    one.world.Step();
    four.world.Step();
    ASSERT_EQ(one.stats().waitingPairs, four.stats().waitingPairs) << "step " << step;
    for (size_t i = 0; i < one.balls.size(); ++i)
      ASSERT_EQ(one.balls[i]->position(), four.balls[i]->position()) << "step " << step << ", ball " << i;
  }
}

}  // namespace
