// Named events and data-bank values: the cost of a raise with H handlers (each handler adds to a
// counter), and of a value change announced to H listeners, with heap allocations per raise after
// warm-up.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "game/Game.h"
#include "game/framework/DataBank.h"

namespace {

// events_raise/<handlers>
void BM_EventRaise(benchmark::State& state) {
  const auto running = engine::CreateEngine();  // owns the data bank
  InstallGame(*running);
  const int handlers = static_cast<int>(state.range(0));
  std::int64_t total = 0;
  for (int i = 0; i < handlers; ++i)
    EventProvider<int>::RegisterEvent("OnCoins", Handler<const int&>::Bound(&total, static_cast<std::uintptr_t>(i),
                                                                           [&total](const int& v) { total += v; }));
  EventProvider<int>::Invoke("OnCoins", 1);
  bench_support::AllocationScope allocations;
  for (auto _ : state) EventProvider<int>::Invoke("OnCoins", 1);
  benchmark::DoNotOptimize(total);
  state.counters["allocs_per_raise"] =
      benchmark::Counter(static_cast<double>(allocations.Made().count) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EventRaise)->Name("events_raise")->Arg(1)->Arg(10)->Arg(100);

// data_set_value/<listeners>: a new value each time, so every set is announced.
void BM_DataSetValue(benchmark::State& state) {
  const auto running = engine::CreateEngine();
  InstallGame(*running);
  const int listeners = static_cast<int>(state.range(0));
  std::int64_t seen = 0;
  for (int i = 0; i < listeners; ++i)
    DataProvider<int>::RegisterOnValueChange(
        "Money", Handler<const int&>::Bound(&seen, static_cast<std::uintptr_t>(i), [&seen](const int& v) { seen = v; }));
  int value = 0;
  DataProvider<int>::SetValue("Money", ++value);
  bench_support::AllocationScope allocations;
  for (auto _ : state) DataProvider<int>::SetValue("Money", ++value);
  benchmark::DoNotOptimize(seen);
  state.counters["allocs_per_set"] =
      benchmark::Counter(static_cast<double>(allocations.Made().count) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DataSetValue)->Name("data_set_value")->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
