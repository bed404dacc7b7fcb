// A whole level simulated headless: the game's own content, the autopilot playing level 1 from the
// menu to the win and its "Next", at a fixed step of 1/60 s; reported per level and per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "app/Autopilot.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "game/Game.h"

namespace {

void BM_Level(benchmark::State& state) {
  std::FILE* sink = std::tmpfile();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto input = std::make_unique<engine::ScriptedInput>(540, 960);
    engine::ScriptedInput* pointer = input.get();
    auto e = engine::CreateEngine({.input = std::move(input), .seed = 1});
    InstallGame(*e);
    auto& types = e->Get<engine::TypeRegistry>();
    RegisterGameTypes(types);
    auto content = engine::Content::Load(*e, types, THRONG_SOURCE_DIR "/content");
    if (!content) {
      state.SkipWithError(content.error().ToString().c_str());
      break;
    }
    e->assets().EnableAll();
    e->LoadScene(content->startScene());
    Autopilot autopilot(*e, *pointer, sink);
    state.ResumeTiming();
    std::uint64_t n = 0;
    while (!autopilot.Done(1) && n < 20000) {
      autopilot.BeforeFrame();
      e->Tick(1.f / 60);
      ++n;
    }
    frames += n;
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
  std::fclose(sink);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["per_frame_us"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate |
                                                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_Level)->Name("level_headless/1")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
