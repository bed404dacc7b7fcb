// Frame overhead of the engine core: many components, few of which want every-frame calls.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// assets_add_and_find/<assets>: content with this many data assets, each added then found once by
// name (what loading does). The time per asset stays flat as the count grows.
void BM_AssetsAddAndFind(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("Asset" + std::to_string(i));
  for (auto _ : state) {
    engine::Engine e;
    for (const std::string& name : names) e.assets().Create<engine::DataAsset>(name);
    for (const std::string& name : names) benchmark::DoNotOptimize(e.assets().Find(name));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AssetsAddAndFind)->Name("assets_add_and_find")->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

