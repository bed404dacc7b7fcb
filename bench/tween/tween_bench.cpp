// The tweening library at scale: the per-frame cost of many running tweens, and the heap traffic
// of starting and finishing tweens once the manager is warmed up.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenManager.h"

namespace {

constexpr float kFrame = 1.f / 60;

void MakeScene(engine::Engine& e) {
  e.SetBuildList({{"Bench", nullptr}});
  e.LoadScene(0);
}

// tweens_update/<tweens>: concurrent float tweens, quadratic ease-out (the default), long
// durations; one engine frame per iteration, so the time is the whole frame with its tween phase
// (tweens_update/0 is the frame alone).
void BM_TweensUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto running = engine::CreateEngine();
  engine::Engine& e = *running;
  MakeScene(e);
  engine::TweenManager& tweens = e.Get<engine::TweenManager>();
  tweens.Reserve(count);
  std::vector<float> values(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) tweens.To(nullptr, values[static_cast<size_t>(i)], 1.f + static_cast<float>(i), 1e6f);
  e.Tick(kFrame);
  bench_support::AllocationScope allocations;
  for (auto _ : state) {
    e.Tick(kFrame);
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Made().count) / static_cast<double>(state.iterations()));
  state.counters["live"] = tweens.activeCount();
}
BENCHMARK(BM_TweensUpdate)->Name("tweens_update")->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// tweens_start_finish/<tweens>: each iteration starts that many tweens that end within one frame,
// and runs the frame: half float tweens with a completion callback, a quarter punches on
// transforms (bound to their objects), a quarter delayed calls. After the warm-up round no
// allocation should remain.
void BM_TweensStartFinish(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto running = engine::CreateEngine();
  engine::Engine& e = *running;
  MakeScene(e);
  engine::TweenManager& tweens = e.Get<engine::TweenManager>();
  std::vector<float> values(static_cast<size_t>(count));
  std::vector<engine::Transform*> labels;
  for (int i = 0; i < 64; ++i) labels.push_back(&e.CreateObject("label")->transform());
  int completions = 0;
  auto startAll = [&] {
    for (int i = 0; i < count; ++i) {
      switch (i % 4) {
        case 0:
        case 1:
          tweens.To(nullptr, values[static_cast<size_t>(i)], 1.f, kFrame).OnComplete([&completions] { ++completions; });
          break;
        case 2: tweens.PunchScale(*labels[static_cast<size_t>(i) % labels.size()], {0.4f, 0.4f, 0.4f}, kFrame, 1, 0.1f); break;
        default: tweens.DelayedCall(kFrame, [&completions] { ++completions; }); break;
      }
    }
    e.Tick(kFrame);
  };
  startAll();  // warm-up: slots and lists reach their size
  bench_support::AllocationScope allocations;
  for (auto _ : state) startAll();
  const auto made = allocations.Made();
  const double started = static_cast<double>(state.iterations()) * count;
  state.counters["allocs_per_tween"] = benchmark::Counter(static_cast<double>(made.count) / started);
  state.counters["bytes_per_tween"] = benchmark::Counter(static_cast<double>(made.bytes) / started);
  state.counters["live_after"] = tweens.activeCount();
  state.SetItemsProcessed(static_cast<int64_t>(started));
  benchmark::DoNotOptimize(completions);
}
BENCHMARK(BM_TweensStartFinish)->Name("tweens_start_finish")->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
