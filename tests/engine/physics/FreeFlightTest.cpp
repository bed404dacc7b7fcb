// Free flight: bodies that fly clear of everything solid leave Bullet and are moved by the
// world. The same busy scene runs with it on and off: every position, every event (with its
// contact point and normal) must come out bit for bit the same, step by step.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "tests/engine/physics/PhysicsFixture.h"

using engine::Rigidbody;
using engine::SceneObject;
using engine::Vector3;
using physics_test::ContactProbe;
using physics_test::Driver;

namespace {

constexpr int kBullets = 0, kWalls = 1, kGates = 2, kBalls = 3;  // layers

std::string Bits(const Vector3& v) {
  std::uint32_t u[3];
  std::memcpy(u, &v, sizeof u);
  return std::to_string(u[0]) + "," + std::to_string(u[1]) + "," + std::to_string(u[2]);
}

// Records every event with the exact bits of its point and normal.
class ExactProbe : public engine::Component {
 public:
  testing_support::Recorder* rec = nullptr;
  std::function<void()> onHit;
  void OnTriggerEnter(engine::Collider& other) {
    rec->Add(gameObject().name() + " trigger " + other.gameObject().name());
  }
  void OnCollisionEnter(const engine::Collision& c) {
    rec->Add(gameObject().name() + " collision " + c.gameObject().name() + " at " + Bits(c.point) + " n " +
             Bits(c.normal));
    if (onHit) onHit();
  }
};

SceneObject* MakeBox(testing_support::TestWorld& world, const std::string& name, int layer, const Vector3& at,
                     const Vector3& size, bool trigger) {
  SceneObject* o = world.Create(name);
  o->SetLayer(layer);
  o->transform().SetPosition(at);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetIsTrigger(trigger);
  return o;
}

struct Scene {
  testing_support::TestWorld world;
  testing_support::Recorder rec;
  std::vector<Rigidbody*> bodies;
  int mostFlying = 0;

  Scene(bool freeFlight, bool balls, int threads = 1, int bullets = 60, int members = 0)
      : world(0.02f, Def(freeFlight, threads)) {
    world.engine().time().fixedDeltaTime = 0.02f;
    auto& physics = world.engine().Get<engine::PhysicsWorld>();
    physics.SetLayersTouch(kBullets, kBullets, false);
    physics.SetLayersTouch(kBullets, kGates, true);
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };

    // A wall across the far end, a ground, gates (triggers), a gate sliding sideways and a
    // block moved by code across the bullets' path.
    Box("wall", kWalls, {0, 1, 30}, {12, 2, 1}, false);
    Box("ground", kWalls, {0, -0.5f, 15}, {30, 1, 40}, false);
    for (int i = 0; i < 4; ++i) Box("gate" + std::to_string(i), kGates, {0, 1, 5.f + 6.f * float(i)}, {8, 3, 0.5f}, true);
    SceneObject* slider = Box("slider", kGates, {-6, 1, 12}, {2, 3, 0.5f}, true);
    Drive(slider, [](Driver& d) { d.transform().Translate({0.1f, 0, 0}); });
    SceneObject* block = Box("block", kWalls, {6, 1, 20}, {1, 1, 1}, false);
    Drive(block, [](Driver& d) { d.transform().Translate({-0.08f, 0, 0}); });

    // Bullets: some fly over the wall, some strike it; every third bounces off what it strikes
    // (gravity, drag and a push); the rest stay pressed against it. Some fly turned.
    for (int i = 0; i < bullets; ++i) {
      SceneObject* o = world.Create("bullet" + std::to_string(i));
      o->SetLayer(kBullets);
      o->transform().SetPosition({uniform(-5, 5), uniform(0.2f, 3.5f), uniform(0, 25)});
      if (i % 4 == 0) o->transform().SetRotation(glm::angleAxis(uniform(-0.3f, 0.3f), Vector3(0, 1, 0)));
      o->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
      auto* rb = o->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
      Probe(o);
      auto bounced = std::make_shared<bool>(false);
      auto steps = std::make_shared<int>(0);
      // Code reaches for some bodies in mid-flight: a push, a speed read back and changed, a size
      // tweened.
      Drive(o, [rb, bounced, steps, i](Driver& d) {
        const int step = (*steps)++;
        if (i % 5 == 3 && step >= 20 && step < 45) d.transform().SetLocalScale(Vector3(1 + 0.04f * float(step - 20)));
        if (!*bounced) {
          if (i % 5 == 1 && step == 40) rb->AddForce({150, 0, 0});
          if (i % 5 == 2 && step >= 30)
            rb->SetVelocity(rb->velocity() * 0.98f + d.transform().forward() * 0.3f);
          else if (i % 5 != 1 || step < 40)
            rb->SetVelocity(d.transform().forward() * 12.f);
        }
        const Vector3 p = rb->position();
        if (p.z > 34) rb->SetPosition({p.x, p.y, 0});
      });
      if (i % 3 == 0)
        o->GetComponent<ExactProbe>()->onHit = [rb, bounced] {
          if (*bounced) return;
          *bounced = true;
          rb->SetConstraints(engine::RigidbodyConstraints::None);
          rb->SetUseGravity(true);
          rb->SetDrag(2);
          rb->AddForce({3, 0, -20});
        };
      bodies.push_back(rb);
    }
    // Balls that bullets meet, falling on the ground in the bullets' lane.
    for (int i = 0; i < (balls ? 3 : 0); ++i) {
      SceneObject* o = world.Create("ball" + std::to_string(i));
      o->SetLayer(kBalls);
      o->transform().SetPosition({-3.f + 3.f * float(i), 2.f, 8.f + 5.f * float(i)});
      o->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
      auto* rb = o->AddComponent<Rigidbody>();
      Probe(o);
      bodies.push_back(rb);
    }
    // A packed crowd of capsules pushed forward, for many pairs and contacts.
    for (int i = 0; i < members; ++i) {
      SceneObject* o = world.Create("member" + std::to_string(i));
      o->SetLayer(kBalls);
      o->transform().SetPosition({float(i % 12) * 0.45f - 2.5f + uniform(-0.05f, 0.05f), 0.5f, float(i / 12) * 0.45f});
      auto* capsule = o->AddComponent<engine::CapsuleCollider>();
      capsule->SetRadius(0.25f);
      capsule->SetHeight(1.0f);
      capsule->SetDirection(2);
      auto* rb = o->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetDrag(5);
      rb->SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
      Drive(o, [rb](Driver&) { rb->SetVelocity({rb->velocity().x, 0, 6}); });
      bodies.push_back(rb);
    }
  }
  static engine::EngineDef Def(bool freeFlight, int threads) {
    engine::EngineDef def;
    def.physics.freeFlight = freeFlight;
    def.physics.threads = threads;
    return def;
  }
  SceneObject* Box(const std::string& name, int layer, const Vector3& at, const Vector3& size, bool trigger) {
    SceneObject* o = MakeBox(world, name, layer, at, size, trigger);
    Probe(o);
    return o;
  }
  void Probe(SceneObject* o) { o->AddComponent<ExactProbe>()->rec = &rec; }
  static void Drive(SceneObject* o, std::function<void(Driver&)> fixed) { o->AddComponent<Driver>()->fixed = std::move(fixed); }

  // One step; the events and (when exact) where every body is, as text.
  std::string Step(bool exact = true) {
    world.Step();
    mostFlying = std::max(mostFlying, world.engine().Get<engine::PhysicsWorld>().stats().flying);
    std::string out;
    for (const Rigidbody* rb : bodies) {
      const engine::Quaternion q = rb->rotation();
      const Vector3 p = rb->position();
      if (exact) out += rb->gameObject().name() + " " + Bits(p) + " " + Bits({q.x, q.y, q.z}) + "\n";
    }
    for (const std::string& e : rec.entries()) out += (exact ? e : e.substr(0, e.find(" at "))) + "\n";
    rec.Clear();
    return out;
  }
};

// Bullets among walls, a moving block, fixed and moving gates: Bullet would solve each one's
// contacts on its own, so everything matches to the bit.
TEST(FreeFlight, MovesBodiesAndReportsEventsExactlyAsBulletWould) {
  Scene on(true, false), off(false, false);
  for (int step = 0; step < 250; ++step) ASSERT_EQ(on.Step(), off.Step()) << "step " << step;
  EXPECT_GT(on.mostFlying, 30) << "most bullets flew free";
  EXPECT_EQ(off.mostFlying, 0);
}

// With balls that bullets strike, a bullet that rejoins Bullet may be solved in another order
// with the ball it meets, which moves both by a few bits: the same events, the same places.
TEST(FreeFlight, BodiesMeetingOtherBodiesGiveTheSameEvents) {
  Scene on(true, true), off(false, true);
  for (int step = 0; step < 250; ++step) {
    ASSERT_EQ(on.Step(false), off.Step(false)) << "step " << step;
    for (size_t i = 0; i < on.bodies.size(); ++i)
      ASSERT_LT(glm::distance(on.bodies[i]->position(), off.bodies[i]->position()), 1e-3f)
          << on.bodies[i]->gameObject().name() << " at step " << step;
  }
  EXPECT_GT(on.mostFlying, 30);
}

// The shared parts of the step (flight tests and moves, Bullet's contact tests) give the same
// result on four threads as on one, to the bit, with a crowd's many pairs and contacts.
TEST(FreeFlight, FourThreadsGiveWhatOneGives) {
  Scene one(true, true, 1, 400, 180), four(true, true, 4, 400, 180);
  for (int step = 0; step < 150; ++step) ASSERT_EQ(one.Step(), four.Step()) << "step " << step;
  EXPECT_GT(four.mostFlying, 256) << "enough flying bodies to share their tests";
}

// Bodies switched off, stripped of their collider or destroyed in mid-flight: the ones brought back
// elsewhere fly on from where they were put, those without a collider fly on in Bullet, and the
// flight of the rest is not disturbed by those that are gone.
TEST(FreeFlight, BodiesPutAwayInFlightComeBackWhereTheyArePut) {
  Scene on(true, false), off(false, false);
  std::vector<SceneObject*> away[2];
  for (int step = 0; step < 120; ++step) {
    for (int k = 0; k < 2; ++k) {
      Scene& s = k == 0 ? on : off;
      if (step == 30)
        for (size_t i = 0; i < s.bodies.size(); i += 6) {
          away[k].push_back(&s.bodies[i]->gameObject());
          away[k].back()->SetActive(false);
          s.bodies[i + 1]->gameObject().GetComponent<engine::Collider>()->SetEnabled(false);  // the body flies on
        }
      if (step == 36)
        for (size_t i = 1; i < s.bodies.size(); i += 6)
          s.bodies[i]->gameObject().GetComponent<engine::Collider>()->SetEnabled(true);
      if (step == 31) {
        for (size_t i = 3; i < s.bodies.size(); i += 6) s.world.engine().Destroy(&s.bodies[i]->gameObject());
        std::erase_if(s.bodies, [&](Rigidbody* rb) { return rb->gameObject().doomed(); });
      }
      if (step == 33)
        for (size_t i = 0; i < away[k].size(); ++i) {
          away[k][i]->transform().SetPosition({float(i % 10) - 5, 3, 2});
          away[k][i]->SetActive(true);
        }
    }
    ASSERT_EQ(on.Step(), off.Step()) << "step " << step;
  }
  EXPECT_GT(on.mostFlying, 30);
}

// Too few flying bodies to share out their tests (most bullets switched off): the calling thread
// tests the rest alone, and no trigger pair found by the threads in an earlier step lingers.
TEST(FreeFlight, FewFlyingBodiesAfterManyLeaveNoPairsBehind) {
  Scene one(true, false, 1, 400), four(true, false, 4, 400);
  auto touching = [](Scene& s) { return s.world.engine().Get<engine::PhysicsWorld>().stats().touchingPairs; };
  for (int step = 0; step < 200; ++step) {
    if (step == 20)
      for (Scene* s : {&one, &four})
        for (size_t i = 100; i < s->bodies.size(); ++i) s->bodies[i]->gameObject().SetActive(false);
    ASSERT_EQ(one.Step(), four.Step()) << "step " << step;
    ASSERT_EQ(touching(one), touching(four)) << "step " << step;
  }
  EXPECT_GT(four.mostFlying, 256);
}

}  // namespace

namespace {

// A packed body's test looks some steps ahead along its velocity and skips the steps it found
// clear. Whatever makes that look ahead wrong in mid-flight (a turn, a jump, a box made or moved
// in its way, a new size, a longer step, a layer it now touches) must not let it pass through.
TEST(FreeFlight, WhatChangesInMidFlightIsMetAsBulletWouldMeetIt) {
  struct Case {
    const char* name;
    std::function<void(testing_support::TestWorld&, Rigidbody&, Vector3& velocity)> change;
    const char* expected;  // an event of the run
  };
  const Case cases[] = {
      {"turned", [](auto&, Rigidbody&, Vector3& v) { v = {10, 0, 10}; }, "bullet collision side"},
      {"put ahead", [](auto&, Rigidbody& rb, Vector3&) { rb.SetPosition({0, 1, 4.5f}); }, "bullet collision end"},
      {"grown", [](auto&, Rigidbody& rb, Vector3&) { rb.transform().SetLocalScale(Vector3(12)); }, "bullet collision side"},
      {"box made", [](testing_support::TestWorld& w, Rigidbody&, Vector3&) {
         MakeBox(w, "made", kWalls, {0, 1, 3.25f}, {1, 2, 0.5f}, false);
       }, "bullet collision made"},
      {"box moved", [](testing_support::TestWorld& w, Rigidbody&, Vector3&) {
         w.scene().Find("far")->transform().SetPosition({0, 1, 3.25f});
       }, "bullet collision far"},
      {"longer step", [](testing_support::TestWorld& w, Rigidbody&, Vector3&) { w.engine().time().fixedDeltaTime = 0.05f; },
       "bullet collision end"},
      {"gates touched", [](testing_support::TestWorld& w, Rigidbody&, Vector3&) {
         w.engine().Get<engine::PhysicsWorld>().SetLayersTouch(kBullets, kGates, true);
       }, "bullet trigger gate"},
  };
  for (const Case& c : cases) {
    std::string runs[2];
    int packed = 0;
    for (int k = 0; k < 2; ++k) {
      engine::EngineDef def;
      def.physics.freeFlight = k == 0;
      testing_support::TestWorld world(0.02f, std::move(def));
      world.engine().time().fixedDeltaTime = 0.02f;
      auto& physics = world.engine().Get<engine::PhysicsWorld>();
      physics.SetLayersTouch(kBullets, kBullets, false);
      physics.SetLayersTouch(kBullets, kGates, false);
      testing_support::Recorder rec;
      MakeBox(world, "side", kWalls, {1.6f, 1, 20}, {1, 2, 40}, false);  // along the way, 1.1 from it
      MakeBox(world, "end", kWalls, {0, 1, 5.25f}, {4, 2, 0.5f}, false);  // across it, at z = 5
      MakeBox(world, "far", kWalls, {0, 1, 30}, {1, 2, 0.5f}, false);
      MakeBox(world, "gate", kGates, {0, 1, 3}, {4, 2, 0.5f}, true);
      SceneObject* o = world.Create("bullet");
      o->SetLayer(kBullets);
      o->transform().SetPosition({0, 1, 0});
      o->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
      auto* rb = o->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
      o->AddComponent<ExactProbe>()->rec = &rec;
      auto velocity = std::make_shared<Vector3>(0, 0, 10);
      Scene::Drive(o, [rb, velocity](Driver&) { rb->SetVelocity(*velocity); });
      for (int step = 0; step < 40; ++step) {
        if (step == 10) {
          if (k == 0) packed = physics.stats().flying;
          c.change(world, *rb, *velocity);
        }
        world.Step();
        runs[k] += Bits(rb->position()) + "\n";
        for (const std::string& e : rec.entries()) runs[k] += e.substr(0, e.find(" at ")) + "\n";
        rec.Clear();
      }
    }
    EXPECT_EQ(packed, 1) << c.name << ": it flew free until the change";
    EXPECT_NE(runs[1].find(c.expected), std::string::npos) << c.name;
    EXPECT_EQ(runs[0], runs[1]) << c.name;
  }
}

// A body free to turn, flying alone, grown by code in mid-flight and then twisted: it turns by its
// new inertia, as it does when Bullet moves it all along.
TEST(FreeFlight, ABodyResizedInFlightTurnsByItsNewInertia) {
  std::string runs[2];
  for (int k = 0; k < 2; ++k) {
    engine::EngineDef def;
    def.physics.freeFlight = k == 0;
    testing_support::TestWorld world(0.02f, std::move(def));
    world.engine().time().fixedDeltaTime = 0.02f;
    world.engine().Get<engine::PhysicsWorld>().SetLayersTouch(kBullets, kBullets, false);  // else it may not fly
    SceneObject* o = world.Create("ball");
    o->transform().SetPosition({0, 1, 0});
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto steps = std::make_shared<int>(0);
    Scene::Drive(o, [rb, steps](Driver& d) {
      const int step = (*steps)++;
      if (step >= 5 && step < 15) d.transform().SetLocalScale(Vector3(1 + 0.2f * float(step - 4)));
      if (step == 20) rb->AddTorque({0, 0.02f, 0});
      rb->SetVelocity({0, 0, 12});
    });
    int flying = 0;
    for (int step = 0; step < 30; ++step) {
      world.Step();
      if (step == 19) flying = world.engine().Get<engine::PhysicsWorld>().stats().flying;
      const engine::Quaternion q = rb->rotation();
      runs[k] += Bits(rb->position()) + " " + Bits({q.x, q.y, q.z}) + " " + Bits(rb->angularVelocity()) + "\n";
    }
    if (k == 0) {
      ASSERT_EQ(flying, 1) << "it flew packed while it grew";
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
