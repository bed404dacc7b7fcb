// Physics steps with touching crowds and flying bullets, through our components and the engine's
// frame loop (one Tick of 0.02 s = one physics step).
//
//   crowd_physics/<members>/<bullets>   the crowd-physics scene of the benchmark goals
//   crowd_physics_variant/1000/5000/<v> the same at full size with other Bullet settings
//   crowd_physics_threads/<m>/<b>/<t>   the same with the step's shareable parts on t threads
//   crowd_blob_parent/<members>         members packed under a parent that moves every step
//
// The crowd-physics scene: members are dynamic capsules (radius 0.25, 0.5 between the cap
// centres, so 1.0 long, lying along z) packed on a 0.45 grid with +-0.05 jitter, no gravity, Y
// position and all rotations frozen, drag 5, z velocity set to 8 every step; bullets are spheres
// (radius 0.08), no gravity, velocity (0, 0, 20) set every step, on a layer that touches only
// walls (and the triggers that count them), wrapping back to z = 0 past z = 210; 20 trigger boxes
// 10 x 4 x 1 every 10 units from z = 10 count entries; 10 static boxes 2 x 4 x 1 side by side at
// z = 205. Bullets start spread over x in [-5, 5], y in [0, 4], z in [0, 210): those below the
// boxes' top (y < 2) end up pressed against them, the rest fly over and wrap.
//
// Each repetition builds a fresh scene and times 300 steps after 5 warm-up frames. Counters:
// trigger entries per step, touching pairs and the crowd's width (x extent) after the last step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::SceneObject;
using engine::Vector3;

constexpr int kMembers = 0, kBullets = 1, kWalls = 2, kTriggers = 3;  // layers
constexpr int kSteps = 300;

struct BenchMember : engine::Component {
  Rigidbody* rb = nullptr;
  void OnFixedUpdate() {
    Vector3 v = rb->velocity();
    v.z = 8;
    rb->SetVelocity(v);
  }
};

struct BenchBullet : engine::Component {
  Rigidbody* rb = nullptr;
  void OnFixedUpdate() {
    rb->SetVelocity({0, 0, 20});
    const Vector3 p = rb->position();
    if (p.z > 210) rb->SetPosition({p.x, p.y, 0});
  }
};

struct EntryCounter : engine::Component {
  long* entries = nullptr;
  void OnTriggerEnter(engine::Collider&) { ++*entries; }
};

// The jitter's seed: THRONG_BENCH_SEED, to see how much a result owes to one layout, else 1234.
unsigned Seed() {
  const char* seed = std::getenv("THRONG_BENCH_SEED");
  return seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 1234u;
}

struct Scene {
  std::unique_ptr<engine::Engine> running;
  engine::Engine& engine;
  engine::PhysicsWorld* physics = nullptr;
  long entries = 0;
  std::vector<Rigidbody*> members;
  std::mt19937 random{Seed()};

  explicit Scene(const engine::PhysicsSettings& settings)
      : running(engine::CreateEngine({.physics = settings})), engine(*running) {
    engine.SetBuildList({{"Bench", nullptr}});
    engine.LoadScene(0);
    engine.time().fixedDeltaTime = 0.02f;
    physics = &engine.Get<engine::PhysicsWorld>();
    physics->SetLayersTouch(kBullets, kBullets, false);
    physics->SetLayersTouch(kBullets, kMembers, false);
  }
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }

  SceneObject* Box(const char* name, int layer, const Vector3& at, const Vector3& size, bool trigger) {
    SceneObject* o = engine.CreateObject(name);
    o->SetLayer(layer);
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return o;
  }
  void Track() {
    for (int i = 1; i <= 20; ++i)
      Box("trigger", kTriggers, {0, 0, 10.f * float(i)}, {10, 4, 1}, true)->AddComponent<EntryCounter>()->entries =
          &entries;
    for (int i = 0; i < 10; ++i) Box("wall", kWalls, {-9.f + 2.f * float(i), 0, 205}, {2, 4, 1}, false);
  }
  // Members on a square grid around x = 0 from z = 0, under `parent` when given.
  void Members(int count, bool driven, SceneObject* parent = nullptr) {
    const int side = static_cast<int>(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
      SceneObject* o = engine.CreateObject("member", parent);
      o->SetLayer(kMembers);
      const float x = (float(i % side) - float(side - 1) / 2) * 0.45f + Uniform(-0.05f, 0.05f);
      const float z = float(i / side) * 0.45f + Uniform(-0.05f, 0.05f);
      o->transform().SetLocalPosition({x, 0, z});
      auto* capsule = o->AddComponent<engine::CapsuleCollider>();
      capsule->SetRadius(0.25f);
      capsule->SetHeight(1.0f);
      capsule->SetDirection(2);
      auto* rb = o->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetDrag(5);
      rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
      if (driven) o->AddComponent<BenchMember>()->rb = rb;
      members.push_back(rb);
    }
  }
  void Bullets(int count) {
    for (int i = 0; i < count; ++i) {
      SceneObject* o = engine.CreateObject("bullet");
      o->SetLayer(kBullets);
      o->transform().SetPosition({Uniform(-5, 5), Uniform(0, 4), Uniform(0, 210)});
      o->AddComponent<engine::SphereCollider>()->SetRadius(0.08f);
      auto* rb = o->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
      o->AddComponent<BenchBullet>()->rb = rb;
    }
  }
  void Run(benchmark::State& state) {
    for (int i = 0; i < 5; ++i) engine.Tick(0.02f);
    entries = 0;
    for (auto _ : state) engine.Tick(0.02f);
    state.counters["entries/step"] = double(entries) / kSteps;
    state.counters["pairs"] = physics->stats().touchingPairs;
    // How wide the crowd has spread: a change in how overlaps are resolved shows here first.
    if (!members.empty()) {
      float lo = members.front()->position().x, hi = lo;
      for (const Rigidbody* rb : members) {
        lo = std::min(lo, rb->position().x);
        hi = std::max(hi, rb->position().x);
      }
      state.counters["width"] = hi - lo;
    }
  }
};

void CrowdPhysics(benchmark::State& state, const engine::PhysicsSettings& settings) {
  Scene scene(settings);
  scene.Track();
  scene.Members(static_cast<int>(state.range(0)), true);
  scene.Bullets(static_cast<int>(state.range(1)));
  scene.Run(state);
}

void BM_CrowdPhysics(benchmark::State& state) { CrowdPhysics(state, {}); }

// Variants: 0 defaults, 1 sweep-and-prune broadphase, 2 four solver iterations, 3 no sleeping,
// 4 no look-ahead of tree volumes, 5 one step of look-ahead, 6 pairs found once per step,
// 7 six steps of look-ahead, 8 no free flight (every bullet stays in Bullet), 9 members' contacts
// left to Bullet (its capsule test and manifolds).
void BM_CrowdPhysicsVariant(benchmark::State& state) {
  engine::PhysicsSettings s;
  switch (state.range(2)) {
    case 1: s.broadphase = engine::Broadphase::AxisSweep; s.worldBounds = 300; break;
    case 2: s.solverIterations = 4; break;
    case 3: s.allowSleeping = false; break;
    case 4: s.velocityPrediction = 0; break;
    case 5: s.velocityPrediction = 1; break;
    case 6: s.deferredCollide = true; break;
    case 7: s.velocityPrediction = 6; break;
    case 8: s.freeFlight = false; break;
    case 9: s.crowdContacts = false; break;
    default: break;
  }
  CrowdPhysics(state, s);
}

void BM_CrowdPhysicsThreads(benchmark::State& state) {
  engine::PhysicsSettings s;
  s.threads = static_cast<int>(state.range(2));
  CrowdPhysics(state, s);
}

// The crowd moved as a group: its members follow their parent, which runs forward every step.
struct RunForward : engine::Component {
  void OnFixedUpdate() { transform().Translate({0, 0, 8 * 0.02f}); }
};

void BM_CrowdBlobParent(benchmark::State& state) {
  Scene scene({});
  scene.Track();
  SceneObject* crowd = scene.engine.CreateObject("crowd");
  crowd->AddComponent<RunForward>();
  scene.Members(static_cast<int>(state.range(0)), false, crowd);
  scene.Run(state);
}

void Standard(benchmark::internal::Benchmark* b) {
  b->Iterations(kSteps)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CrowdPhysics)
    ->Name("crowd_physics")
    ->Args({10, 100})
    ->Args({100, 300})
    ->Args({300, 1000})
    ->Args({1000, 5000})
    ->Args({1000, 0})
    ->Args({0, 1000})
    ->Args({0, 5000})
    ->Apply(Standard);
BENCHMARK(BM_CrowdPhysicsVariant)
    ->Name("crowd_physics_variant")
    ->ArgsProduct({{1000}, {5000}, {1, 2, 3, 4, 5, 6, 7, 8, 9}})
    ->Apply(Standard);
BENCHMARK(BM_CrowdPhysicsThreads)
    ->Name("crowd_physics_threads")
    ->Args({300, 1000, 4})
    ->Args({1000, 5000, 2})
    ->Args({1000, 5000, 4})
    ->Apply(Standard);
BENCHMARK(BM_CrowdBlobParent)->Name("crowd_blob_parent")->Arg(100)->Arg(300)->Arg(1000)->Apply(Standard);

}  // namespace

BENCHMARK_MAIN();
