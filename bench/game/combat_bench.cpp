// A frame of crowd combat, headless (logic + physics): a crowd of N members standing in its blob,
// each firing every 0.25 s; a row of x2 gates copies every bullet, and a row of walls that never
// break takes the hits (each hit bursts the bullet back to its pool and spawns an impact effect).
// Reported: the frame's time and the heap allocations per frame once the pools are warm.
//
// crowd_burst/<members>/<factor>: a settled crowd multiplied by a gate: the new members spawn on
// one spot and burst outwards. Timed: the second after it (60 frames); counters: the worst frame,
// the first, and the pairs after the first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/support/AllocationCounter.h"
#include "tests/game/combat/CombatWorld.h"

namespace {

// combat_frame/<members>
void BM_CombatFrame(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  combat_test::CombatWorld w;
  w.crowdSpeed = 0;
  w.xLimit = 1000;  // wide enough for any blob
  // Bullets live about 1.4 s (to the walls and back into the pool): 4 shots a second, doubled.
  w.MakePools(members * 12 + 32);
  for (float x = -15; x <= 15; x += 2) w.MakeGate(2, {x, 1, 8});
  for (float x = -18; x <= 18; x += 6) w.MakeWall(1 << 30, {x, 1, 30});
  Crowd* crowd = w.MakeCrowd(members);
  if (static_cast<int>(crowd->SpawnedAgents().size()) != members) {
    state.SkipWithError("the crowd does not hold the members the case names");
    return;
  }
  crowd->OnInGameEnter();
  w.StepSeconds(3);  // the blob settles, the pools fill and start recycling
  bench_support::AllocationScope allocations;
  for (auto _ : state) w.Step();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Made().count) / static_cast<double>(state.iterations()));
  state.counters["members"] = static_cast<double>(crowd->SpawnedAgents().size());
  state.counters["bullets"] = w.bulletPool->spawnedCount();
  // Where the work lies: objects Bullet simulates, bodies flying free outside it, touching pairs.
  const engine::PhysicsStats physics = w.engine().Get<engine::PhysicsWorld>().stats();
  state.counters["in_world"] = physics.objectsInWorld;
  state.counters["flying"] = physics.flying;
  state.counters["touching"] = physics.touchingPairs;
  state.counters["bp_pairs"] = physics.broadphasePairs;
  state.counters["manifolds"] = physics.manifolds;
}
BENCHMARK(BM_CombatFrame)->Name("combat_frame")->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CrowdBurst(benchmark::State& state) {
  double worst = 0, first = 0;
  engine::PhysicsStats afterFirst;
  std::unique_ptr<combat_test::CombatWorld> w;  // torn down outside the timed part
  for (auto _ : state) {
    state.PauseTiming();
    w.reset();
    w = std::make_unique<combat_test::CombatWorld>();
    w->crowdSpeed = 0;
    w->xLimit = 1000;
    w->MakePools(32);
    Crowd* crowd = w->MakeCrowd(static_cast<int>(state.range(0)));
    crowd->OnInGameEnter();
    w->StepSeconds(3);
    state.ResumeTiming();
    crowd->Multiply(static_cast<int>(state.range(1)));
    for (int i = 0; i < 60; ++i) {
      const auto start = std::chrono::steady_clock::now();
      w->Step();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      worst = std::max(worst, ms);
      if (i == 0) {
        first = std::max(first, ms);
        afterFirst = w->engine().Get<engine::PhysicsWorld>().stats();
      }
    }
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["first_frame_ms"] = first;
  // The burst's load: pairs whose boxes overlap, and those held back by the bodies' budgets.
  state.counters["bp_pairs_first"] = afterFirst.broadphasePairs;
  state.counters["waiting_first"] = afterFirst.waitingPairs;
}
BENCHMARK(BM_CrowdBurst)
    ->Name("crowd_burst")
    ->Args({100, 3})
    ->Args({300, 3})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
