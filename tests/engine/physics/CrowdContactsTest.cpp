// Members' contacts found by the closed form and solved beside Bullet's rows: the closest points,
// a blob that spreads as it does on Bullet's own contacts, one event per touching pair, the same
// bits on any thread count, and a pair handed back to Bullet while a member may turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/CrowdContacts.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::SceneObject;
using engine::Vector3;
using engine::physics_detail::CrowdPairAlgorithm;
using physics_test::ContactProbe;

TEST(CrowdContacts, ClosestPointsOfTwoCapsules) {
  const btVector3 up(0, 1, 0), along(0, 0, 1);
  struct Case {
    const char* name;
    btVector3 c0, u0, c1, u1;
    btScalar h0, h1;  // radius 0.25 each
    btScalar distance;
    btVector3 normalOnB, pointOnB;
  };
  const Case cases[] = {
      {"side by side, upright", {0, 0, 0}, up, {0.4f, 0, 0}, up, 0.3f, 0.3f, -0.1f, {-1, 0, 0}, {0.15f, 0, 0}},
      {"apart, upright", {0, 0, 0}, up, {0, 0, 0.6f}, up, 0.3f, 0.3f, 0.1f, {0, 0, -1}, {0, 0, 0.35f}},
      // Parallel axes: the first's centre is taken, the second's nearest point to it.
      {"lying side by side, offset along", {0, 0, 0}, along, {0.45f, 0, 0.2f}, along, 0.25f, 0.25f, -0.05f,
       {-1, 0, 0}, {0.2f, 0, 0}},
      {"end to end", {0, 0, 0}, along, {0, 0, 1.2f}, along, 0.25f, 0.25f, 0.2f, {0, 0, -1}, {0, 0, 0.7f}},
      {"crossing", {0, 0, 0}, along, {0.3f, 0.4f, 0.1f}, btVector3(1, 0, 0), 0.25f, 0.5f, -0.1f, {0, -1, 0},
       {0, 0.15f, 0.1f}},
      // The second's end nearest the first: its axis clamped first, then the first's.
      {"second beyond its end", {0, 0, 0}, up, {0.3f, 1.0f, 0}, up, 0.3f, 0.3f, 0, {-0.6f, -0.8f, 0},
       {0.15f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    btVector3 normal, point;
    const btScalar d = CrowdPairAlgorithm::Closest(c.c0, c.u0, c.h0, 0.25f, c.c1, c.u1, c.h1, 0.25f, normal, point);
    EXPECT_NEAR(d, c.distance, 1e-5) << c.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(normal[i], c.normalOnB[i], 1e-5) << c.name << ", normal " << i;
      EXPECT_NEAR(point[i], c.pointOnB[i], 1e-5) << c.name << ", point " << i;
    }
  }
  // Axes through one spot: some unit normal across the first's axis.
  btVector3 normal, point;
  const btScalar d = CrowdPairAlgorithm::Closest({0, 0, 0}, up, 0.3f, 0.25f, {0, 0, 0}, up, 0.3f, 0.25f, normal, point);
  EXPECT_FLOAT_EQ(d, -0.5f);
  EXPECT_NEAR(normal.length(), 1, 1e-6);
  EXPECT_NEAR(normal.dot(up), 0, 1e-6);
}

// Upright members as the game makes them (radius 0.25, 1.1 tall, centred half a unit up, height
// and rotation frozen), packed closer than they fit, with a wall ahead from x = 5.5.
struct Blob {
  testing_support::TestWorld world;
  testing_support::Recorder rec;
  std::vector<Rigidbody*> members;

  explicit Blob(bool crowdContacts, int threads = 1, int side = 8) : world(0.02f, Def(crowdContacts, threads)) {
    world.engine().time().fixedDeltaTime = 0.02f;
    engine::Random random(11);
    for (int i = 0; i < side * side; ++i)
      members.push_back(Member("m" + std::to_string(i), {float(i % side) * 0.35f - 1.5f + random.Range(-0.03f, 0.03f),
                                                         0, float(i / side) * 0.35f + random.Range(-0.03f, 0.03f)}));
    SceneObject* wall = world.Create("wall");
    wall->transform().SetPosition({6, 0.5f, 1});
    wall->AddComponent<engine::BoxCollider>()->SetSize({1, 2, 8});
  }
  Rigidbody* Member(const std::string& name, const Vector3& at) { return MakeMember(world, name, at); }
  static Rigidbody* MakeMember(testing_support::TestWorld& in, const std::string& name, const Vector3& at) {
    SceneObject* o = in.Create(name);
    o->transform().SetPosition(at);
    auto* capsule = o->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.25f);
    capsule->SetHeight(1.1f);
    capsule->SetCenter({0, 0.5f, 0});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetDrag(6);
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    return rb;
  }
  static engine::EngineDef Def(bool crowdContacts, int threads) {
    engine::EngineDef def;
    def.physics.crowdContacts = crowdContacts;
    def.physics.threads = threads;
    return def;
  }
  engine::PhysicsStats stats() { return world.engine().Get<engine::PhysicsWorld>().stats(); }
  float Width() const {
    float lo = members[0]->position().x, hi = lo;
    for (const Rigidbody* m : members) {
      lo = std::min(lo, m->position().x);
      hi = std::max(hi, m->position().x);
    }
    return hi - lo;
  }
  float DeepestOverlap() const {
    float deepest = 0;
    for (size_t i = 0; i < members.size(); ++i)
      for (size_t j = i + 1; j < members.size(); ++j)
        deepest = std::max(deepest, 0.5f - glm::distance(members[i]->position(), members[j]->position()));
    return deepest;
  }
  // Every member pushed towards the wall.
  void Push(int steps) {
    for (int i = 0; i < steps; ++i) {
      for (Rigidbody* m : members) m->SetVelocity({3, 0, 0});
      world.Step();
    }
  }
};

TEST(CrowdContacts, ABlobSpreadsAndPilesAgainstAWallAsOnBulletsOwnContacts) {
  Blob ours(true), bullets(false);
  ours.world.Step(100);
  bullets.world.Step(100);
  EXPECT_EQ(ours.stats().manifolds, 0) << "no member pair is Bullet's";
  EXPECT_GT(bullets.stats().manifolds, 100);
  EXPECT_LT(ours.DeepestOverlap(), 0.02f);
  EXPECT_LT(bullets.DeepestOverlap(), 0.02f);
  EXPECT_NEAR(ours.Width(), bullets.Width(), 0.05f * bullets.Width());

  // Driven against the wall (a box: Bullet's contacts) they pile up in front of it. Pushed on by
  // all behind, the front row sinks into it a little; the crowd's contacts (warm started by the
  // pair's last impulse) hold it no worse than Bullet's own.
  ours.Push(150);
  bullets.Push(150);
  auto front = [](const Blob& b) {
    float x = -1e9f;
    for (const Rigidbody* m : b.members) x = std::max(x, m->position().x);
    return x;
  };
  EXPECT_GT(front(ours), 5.0f) << "they reached the wall";
  EXPECT_LT(front(ours), 5.5f);
  EXPECT_LE(front(ours), front(bullets) + 0.02f);
  EXPECT_LT(ours.DeepestOverlap(), bullets.DeepestOverlap() + 0.02f);
  EXPECT_GT(bullets.stats().touchingPairs, 60);
  EXPECT_NEAR(ours.stats().touchingPairs, bullets.stats().touchingPairs, 0.2 * bullets.stats().touchingPairs);
}

// The pairs' tests shared out between threads list their contacts in the order one thread would.
TEST(CrowdContacts, FourThreadsGiveWhatOneGives) {
  Blob one(true, 1, 24), four(true, 4, 24);
  for (int step = 0; step < 60; ++step) {
    one.world.Step();
    four.world.Step();
    for (size_t i = 0; i < one.members.size(); ++i)
      ASSERT_EQ(one.members[i]->position(), four.members[i]->position()) << "step " << step << ", member " << i;
  }
}

// Bullet solves islands in groups, each set up and iterated on its own, a group closing once it
// holds more than 128 manifolds (a member pair has none). Spheres pressed one by one against a wall,
// made before the blobs, come first and fill several groups: the blobs' contacts are still solved,
// in whichever group their islands fall, and each spreads as it does alone. The two blobs' members
// are made in turn, so their contacts come mixed in the step's list.
TEST(CrowdContacts, EachGroupOfIslandsSolvesItsOwnContacts) {
  Blob alone(true, 1, 12);
  testing_support::TestWorld world(0.02f, Blob::Def(true, 1));
  world.engine().time().fixedDeltaTime = 0.02f;
  SceneObject* wall = world.Create("wall");
  wall->transform().SetPosition({100, 0, 0});
  wall->AddComponent<engine::BoxCollider>()->SetSize({1, 40, 40});
  std::vector<Rigidbody*> pressed;
  for (int i = 0; i < 400; ++i) {
    SceneObject* o = world.Create("s" + std::to_string(i));
    o->transform().SetPosition({99.4f, float(i % 20) - 9.5f, float(i / 20) - 9.5f});
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    pressed.push_back(rb);
  }
  std::vector<Rigidbody*> blob, far;
  engine::Random random(11);
  for (int i = 0; i < 144; ++i) {
    blob.push_back(Blob::MakeMember(world, "m" + std::to_string(i),
                                    {float(i % 12) * 0.35f - 1.5f + random.Range(-0.03f, 0.03f), 0,
                                     float(i / 12) * 0.35f + random.Range(-0.03f, 0.03f)}));
    far.push_back(
        Blob::MakeMember(world, "n" + std::to_string(i), {-50 + float(i % 12) * 0.35f, 0, float(i / 12) * 0.35f}));
  }
  for (int step = 0; step < 100; ++step) {
    for (Rigidbody* rb : pressed) rb->SetVelocity({2, 0, 0});
    world.Step();
    alone.world.Step();
  }
  const engine::PhysicsStats stats = world.engine().Get<engine::PhysicsWorld>().stats();
  EXPECT_GT(stats.manifolds, 3 * 129) << "the spheres' islands fill several groups";
  float deepest = 0, lo = 1e9f, hi = -1e9f;
  for (size_t i = 0; i < blob.size(); ++i) {
    lo = std::min(lo, blob[i]->position().x);
    hi = std::max(hi, blob[i]->position().x);
    for (size_t j = i + 1; j < blob.size(); ++j)
      deepest = std::max(deepest, 0.5f - glm::distance(blob[i]->position(), blob[j]->position()));
  }
  EXPECT_LT(deepest, 0.02f) << "packed 0.35 apart, the blob spread out";
  EXPECT_NEAR(hi - lo, alone.Width(), 0.01f * alone.Width());
  float farDeepest = 0;
  for (size_t i = 0; i < far.size(); ++i)
    for (size_t j = i + 1; j < far.size(); ++j)
      farDeepest = std::max(farDeepest, 0.5f - glm::distance(far[i]->position(), far[j]->position()));
  EXPECT_LT(farDeepest, 0.02f) << "the second blob spread out too";
}

// Two members that come to touch hear it once each, with the contact's normal and point as Bullet's
// own contacts give them; staying in touch, falling asleep and waking so tells them nothing new; a
// pair that parted and meets again hears it again.
TEST(CrowdContacts, MembersThatTouchHearItOnceLikeOnBulletsOwnContacts) {
  std::vector<float> dragged;
  for (const bool crowd : {true, false}) {
    SCOPED_TRACE(crowd ? "crowd contacts" : "Bullet's contacts");
    Blob scene(crowd, 1, 0);
    auto member = [&](const char* name, float x) {
      Rigidbody* rb = scene.Member(name, {x, 0, 0});
      rb->gameObject().AddComponent<ContactProbe>()->rec = &scene.rec;
      return rb;
    };
    Rigidbody* a = member("a", -0.5f);
    Rigidbody* b = member("b", 0.5f);
    for (int i = 0; i < 20; ++i) {
      a->SetVelocity({2, 0, 0});
      scene.world.Step();
    }
    ASSERT_EQ(scene.rec.Count("a collision b"), 1u);
    ASSERT_EQ(scene.rec.Count("b collision a"), 1u);
    const engine::Collision& hit = a->gameObject().GetComponent<ContactProbe>()->collisions.front();
    EXPECT_NEAR(hit.normal.x, -1, 0.01f) << "from b towards a";
    EXPECT_NEAR(hit.point.y, 0.5f, 0.3f);
    EXPECT_GT(hit.point.x, a->position().x);

    // Pressed together until both sleep, then woken.
    scene.world.Step(20);
    for (int i = 0; i < 200; ++i) {
      a->SetVelocity({0.5f, 0, 0});
      scene.world.Step();
    }
    scene.world.StepSeconds(4);
    b->WakeUp();
    scene.world.Step(5);
    EXPECT_EQ(scene.rec.Count("a collision b"), 1u);

    // Parted by a hair (their bounds still overlap), then far apart: each meeting is heard.
    a->SetPosition(b->position() - Vector3(0.52f, 0, 0));
    scene.world.Step(3);
    ASSERT_EQ(scene.stats().broadphasePairs, 1);
    EXPECT_EQ(scene.stats().touchingPairs, 0);
    a->SetPosition(b->position() - Vector3(0.45f, 0, 0));
    scene.world.Step(3);
    EXPECT_EQ(scene.rec.Count("a collision b"), 2u);
    a->SetPosition({-3, 0, 0});
    scene.world.Step(3);
    a->SetPosition(b->position() - Vector3(0.45f, 0, 0));
    scene.world.Step(3);
    EXPECT_EQ(scene.rec.Count("a collision b"), 3u);

    // Pressed against b as b walks on, a is dragged along by the friction between them.
    const float z = a->position().z;
    for (int i = 0; i < 20; ++i) {
      a->SetVelocity({1, 0, 0});
      b->SetVelocity({0, 0, 2});
      scene.world.Step();
    }
    dragged.push_back(a->position().z - z);
  }
  EXPECT_GT(dragged[0], 0.002f);
  EXPECT_NEAR(dragged[0], dragged[1], 0.3f * dragged[1]);
}

// A member that may turn is not one of the crowd's: its pairs are Bullet's (a manifold) while it
// may, and the crowd's again once it may not, with no second event for a pair that stays in touch.
TEST(CrowdContacts, APairIsBulletsWhileAMemberMayTurn) {
  Blob scene(true, 1, 2);
  auto* probe = scene.members[0]->gameObject().AddComponent<ContactProbe>();
  probe->rec = &scene.rec;
  scene.world.Step(2);
  const size_t heard = scene.rec.entries().size();
  ASSERT_GE(heard, 1u) << "the first member touches another";
  EXPECT_EQ(scene.stats().manifolds, 0);

  scene.members[0]->SetConstraints(RigidbodyConstraints::FreezePositionY);
  scene.world.Step(2);
  EXPECT_GT(scene.stats().manifolds, 0);
  scene.members[0]->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  scene.world.Step(2);
  EXPECT_EQ(scene.stats().manifolds, 0);
  EXPECT_EQ(scene.rec.entries().size(), heard) << "no pair was heard twice";
  scene.world.Step(60);
  EXPECT_LT(scene.DeepestOverlap(), 0.02f);

  // A body of two capsules is a compound: each of its capsules meets a member Bullet's way.
  Rigidbody* pair = scene.Member("twin", {-4, 0, 0});
  auto* second = pair->gameObject().AddComponent<engine::CapsuleCollider>();
  second->SetRadius(0.25f);
  second->SetHeight(1.1f);
  second->SetCenter({0.5f, 0.5f, 0});
  Rigidbody* walker = scene.Member("walker", {-2.5f, 0, 0});
  auto* walkerProbe = walker->gameObject().AddComponent<ContactProbe>();
  for (int i = 0; i < 40; ++i) {
    walker->SetVelocity({-1.5f, 0, 0});
    scene.world.Step();
  }
  ASSERT_EQ(walkerProbe->collisions.size(), 1u);
  EXPECT_EQ(walkerProbe->collisions[0].collider, second) << "the twin's nearer capsule";
  EXPECT_GT(walker->position().x - pair->position().x, 0.5f + 0.5f - 0.03f);
}

}  // namespace
