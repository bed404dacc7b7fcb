// Object pools: spawning and despawning from a preloaded pool, and the heap traffic it causes.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/pool/ObjectPool.h"
#include "engine/tween/TweenManager.h"

namespace {

constexpr int kClones = 100;

// A bullet-like clone: a flying component that resets itself on spawn, a plain one, a child with
// a poolable trail.
struct Flying : engine::Component, engine::IPoolable {
  int frames = 0, spawns = 0;
  void OnUpdate() { benchmark::DoNotOptimize(++frames); }
  void OnSpawn() override { ++spawns; }
  void OnDespawn() override { frames = 0; }
};
struct Plain : engine::Component {};
struct Trail : engine::Component, engine::IPoolable {
  int clears = 0;
  void OnSpawn() override { ++clears; }
};

// pool_spawn_despawn/<spawns>: each iteration spawns and despawns that many clones from a pool
// preloaded with 100, in rounds of 100 spawns, 100 despawns and one engine frame.
void BM_PoolSpawnDespawn(benchmark::State& state) {
  const int spawns = static_cast<int>(state.range(0));
  const auto running = engine::CreateEngine();
  engine::Engine& e = *running;
  e.SetBuildList({{"Bench", nullptr}});
  e.LoadScene(0);
  e.Get<engine::TweenManager>();  // installed, as in the game: despawns ask it to stop the clone's tweens
  engine::CodeTemplate bullet("Bullet", [](engine::SceneObject& root) {
    root.AddComponent<Flying>();
    root.AddComponent<Plain>();
    root.scene().CreateObject("Trail", &root)->AddComponent<Trail>();
  });
  engine::SceneObject* poolObject = e.CreateObject("Bullets");
  poolObject->SetActive(false);  // fields first, then creation preloads
  auto* pool = poolObject->AddComponent<engine::ObjectPool>(&bullet, kClones, kClones);
  poolObject->SetActive(true);
  engine::SceneObject* parent = e.CreateObject("Muzzle");
  engine::SceneObject* out[kClones];
  auto round = [&] {
    for (int i = 0; i < kClones; ++i)
      out[i] = pool->Spawn({0.f, 0.f, static_cast<float>(i)}, engine::math::Identity(), parent);
    for (int i = 0; i < kClones; ++i) pool->Despawn(*out[i]);
    e.Tick(1.f / 60);
  };
  round();  // warm-up: every clone started once, frame lists at their size
  round();
  bench_support::AllocationScope allocations;
  for (auto _ : state)
    for (int done = 0; done < spawns; done += kClones) round();
  const auto made = allocations.Made();
  state.counters["allocs_per_iteration"] =
      benchmark::Counter(static_cast<double>(made.count) / static_cast<double>(state.iterations()));
  state.counters["bytes_per_iteration"] =
      benchmark::Counter(static_cast<double>(made.bytes) / static_cast<double>(state.iterations()));
  state.counters["clones"] = pool->cloneCount();
  state.SetItemsProcessed(state.iterations() * spawns);
}
BENCHMARK(BM_PoolSpawnDespawn)->Name("pool_spawn_despawn")->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
