// Frame overhead of the engine core: many components, few of which want every-frame calls.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

namespace {

struct Ticking : engine::Component {
  int frames = 0;
  void OnUpdate() { benchmark::DoNotOptimize(++frames); }
};
struct Idle : engine::Component {
  int value = 0;
};

// frame_overhead/<components>/<with every-frame calls>
void BM_FrameOverhead(benchmark::State& state) {
  const int total = static_cast<int>(state.range(0));
  const int ticking = static_cast<int>(state.range(1));
  engine::Engine e;
  e.SetBuildList({{"Bench", nullptr}});
  e.LoadScene(0);
  for (int i = 0; i < total; ++i) {
    engine::SceneObject* o = e.CreateObject("o");
    if (i < ticking)
      o->AddComponent<Ticking>();
    else
      o->AddComponent<Idle>();
  }
  e.Tick(1.f / 60);
  for (auto _ : state) e.Tick(1.f / 60);  // Time is per frame
}
BENCHMARK(BM_FrameOverhead)->Name("frame_overhead")->Args({10000, 1000})->Args({10000, 0})->Args({10000, 10000});

}  // namespace

BENCHMARK_MAIN();
