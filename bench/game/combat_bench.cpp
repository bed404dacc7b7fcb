// A frame of crowd combat, headless (logic + physics): a running crowd of N members, each firing
// every 0.25 s, its bullets in flight from bounded pools that hand out the oldest clone, and the
// heap allocations per frame once the pools are warm.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "tests/game/combat/CombatWorld.h"

namespace {

// combat_frame/<members>
void BM_CombatFrame(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  combat_test::CombatWorld w;
  w.crowdSpeed = 5;
  w.xLimit = 1000;  // wide enough for any blob
  // About 1.5 s of flight for every member's bullets before the oldest is taken back.
  w.MakePools(members * 6 + 16);
  Crowd* crowd = w.MakeCrowd(members);
  crowd->OnInGameEnter();
  w.StepSeconds(3);  // the blob settles, the pools fill and start recycling
  bench_support::AllocationScope allocations;
  for (auto _ : state) w.Step();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Made().count) / static_cast<double>(state.iterations()));
  state.counters["members"] = static_cast<double>(crowd->SpawnedAgents().size());
  state.counters["bullets"] = w.bulletPool->spawnedCount();
}
BENCHMARK(BM_CombatFrame)->Name("combat_frame")->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
