// The debug panel's cost per frame: hidden (what every frame of the game pays), and shown with
// seven entries (the game's options), beside the empty engine frame it sits in. Allocations per
// frame are counted after warm-up.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "engine/debug/DebugPanel.h"
#include "engine/runtime/Runtime.h"

namespace {

struct PanelEngine {
  std::unique_ptr<engine::Engine> e = engine::CreateEngine();
  engine::DebugPanel& panel = e->Get<engine::DebugPanel>();
  bool flag = false;
  int value = 0;
  PanelEngine(bool shown) {
    e->SetBuildList({{"Bench", nullptr}});
    e->LoadScene(0);
    auto& o = panel.options();
    o.AddBool("Ads", "NoAds", [this] { return flag; }, [this](bool v) { flag = v; });
    o.AddOperation("Level Progression", "NextLevel", [] {});
    o.AddInt("Level Progression", "LevelID", [this] { return value; }, [this](int v) { value = v; }, 0, 10000);
    o.AddOperation("Level Progression", "LoadLevel", [] {});
    o.AddInt("Wallet", "MoneyToAdd", [this] { return value; }, [this](int v) { value = v; });
    o.AddOperation("Wallet", "AddMoney", [] {});
    o.AddOperation("Player Preferences", "ResetDatas", [] {});
    if (shown) panel.Show();
    for (int i = 0; i < 30; ++i) e->Tick(1.f / 60);  // warm-up: the panel's context and font, when shown
  }
};

void Report(benchmark::State& state, const bench_support::AllocationScope& scope) {
  state.counters["allocs/frame"] =
      static_cast<double>(scope.Made().count) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// The panel's own part of a frame (its frame-start step; headless there is no draw step).
void PanelPart(benchmark::State& state, bool shown) {
  PanelEngine p(shown);
  bench_support::AllocationScope scope;
  for (auto _ : state) p.panel.OnFrameStart();
  Report(state, scope);
}

// A whole (empty) engine frame with the panel in it.
void WholeFrame(benchmark::State& state, bool shown) {
  PanelEngine p(shown);
  bench_support::AllocationScope scope;
  for (auto _ : state) p.e->Tick(1.f / 60);
  Report(state, scope);
}

void BM_PanelHidden(benchmark::State& state) { PanelPart(state, false); }
void BM_PanelShown(benchmark::State& state) { PanelPart(state, true); }
void BM_FrameWithPanelHidden(benchmark::State& state) { WholeFrame(state, false); }
void BM_FrameWithPanelShown(benchmark::State& state) { WholeFrame(state, true); }

}  // namespace

BENCHMARK(BM_PanelHidden)->Name("debug_panel/hidden")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelShown)->Name("debug_panel/shown")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithPanelHidden)->Name("debug_panel/empty_frame_panel_hidden")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithPanelShown)->Name("debug_panel/empty_frame_panel_shown")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
