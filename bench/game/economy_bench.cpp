// The economy's costs: formatting a money text (time and heap allocations per call, which should
// be the result string alone, and nothing at all for texts short enough to sit inside it), and the
// frame of a win with a big crowd while money pop-ups rise and coins fly into the wallet.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Log.h"
#include "game/economy/UnitConversion.h"
#include "tests/game/economy/RewardWorld.h"

namespace {

void Report(benchmark::State& state, const bench_support::AllocationScope& allocations) {
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(allocations.Made().count) / static_cast<double>(state.iterations()));
}

// cash_unit/short: "1.2K", inside the string's own storage.
void BM_CashUnitShort(benchmark::State& state) {
  UnitConversion::CashUnit(1, false);  // the shared buffer is made on first use
  bench_support::AllocationScope allocations;
  for (auto _ : state) benchmark::DoNotOptimize(UnitConversion::CashUnit(1250, false));
  Report(state, allocations);
}
BENCHMARK(BM_CashUnitShort)->Name("cash_unit/short");

// cash_unit/dollar: "$340HH", the widest unit walk.
void BM_CashUnitDollar(benchmark::State& state) {
  UnitConversion::CashUnit(1, false);
  bench_support::AllocationScope allocations;
  for (auto _ : state) benchmark::DoNotOptimize(UnitConversion::CashUnit(3.4e38f, true));
  Report(state, allocations);
}
BENCHMARK(BM_CashUnitDollar)->Name("cash_unit/dollar");

// cash_unit/long: a 21-character text, too long for the string's own storage: one allocation.
void BM_RoundAndStringLong(benchmark::State& state) {
  UnitConversion::RoundAndString(1e20f);
  bench_support::AllocationScope allocations;
  for (auto _ : state) benchmark::DoNotOptimize(UnitConversion::RoundAndString(1e20f));
  Report(state, allocations);
}
BENCHMARK(BM_RoundAndStringLong)->Name("cash_unit/long");

// cash_unit/buffer: the same work without taking the result out: the buffer alone.
void BM_CashBuffer(benchmark::State& state) {
  StringFast& s = UnitConversion::stringFast();
  s.Clear().Append("$").Append(1e20f).Append("HH").ToString();
  bench_support::AllocationScope allocations;
  for (auto _ : state) benchmark::DoNotOptimize(s.Clear().Append("$").Append(1e20f).Append("HH").ToString().size());
  Report(state, allocations);
}
BENCHMARK(BM_CashBuffer)->Name("cash_unit/buffer");

// win_frame/<members>/<reward>: a frame of the win, headless (logic, physics, tweens, interface
// layout), over a cycle as the game plays it: the enemy falls (pop-ups over the survivors), the
// win phase begins a second later (the coins fly), and two seconds after that it is left. With
// reward 0 the same crowd dances with no pop-ups and no coins, for comparison.
void BM_WinFrame(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  const int members = static_cast<int>(state.range(0));
  const bool reward = state.range(1) != 0;
  economy_test::Win w(members, 50, 5, 10, 1.f / 60);
  w.reward->maxPopups = 16;
  w.amounts.reserve(1 << 22);
  w.crowd->TriggerWin();
  w.Step(1);  // the crowd settles into its dance
  constexpr int kCycle = 180;
  int frame = 0;
  const auto step = [&] {
    if (reward && frame == 0) w.reward->ShowPopups();
    if (reward && frame == 60) w.reward->OnWinEnter();
    if (reward && frame == kCycle - 1) w.reward->OnWinExit();
    w.combat.Step();
    frame = (frame + 1) % kCycle;
  };
  for (int i = 0; i < kCycle; ++i) step();  // warm-up: every pool, tween and list at its size
  bench_support::AllocationScope allocations;
  for (auto _ : state) step();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Made().count) / static_cast<double>(state.iterations()));
  state.counters["members"] = static_cast<double>(w.crowd->SpawnedAgents().size());
  state.counters["money"] = static_cast<double>(w.money->Value());
}
BENCHMARK(BM_WinFrame)->Name("win_frame")->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
