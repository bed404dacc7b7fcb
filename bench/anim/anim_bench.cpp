// Animation cost per frame: crowds of member rigs (the game's own content) running, with a count
// of heap allocations per frame, which should be zero in steady state.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "tests/support/GameContent.h"

namespace {

std::vector<engine::ContentFile> MemberRigFiles() {
  return testing_support::GameContentFiles({"templates/MemberRig.json", "assets/anim/"});
}

// member_rigs/<members>/<state>: one frame with every member running (0), dancing (1), or in the
// middle of a cross-fade from the run to the aim (2).
void BM_MemberRigs(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  engine::Log::SetEchoToStderr(false);
  const auto running = engine::CreateEngine();
  engine::Engine& e = *running;
  e.SetBuildList({{"Bench", nullptr}});
  e.LoadScene(0);
  engine::TypeRegistry types;
  engine::RegisterAnimTypes(types);
  if (auto loaded = engine::Content::LoadFiles(e, types, MemberRigFiles()); !loaded) {
    state.SkipWithError(loaded.error().ToString().c_str());
    return;
  }
  engine::Template* rig = e.templates().Find("MemberRig");
  std::vector<engine::Animator*> animators;
  for (int i = 0; i < members; ++i) {
    engine::SceneObject* m = rig->Instantiate(e, nullptr, {static_cast<float>(i % 20), 0, i / 20.f}, engine::math::Identity());
    animators.push_back(m->GetComponent<engine::Animator>());
    animators.back()->SetBool("Running", true);
  }
  for (int i = 0; i < 30; ++i) e.Tick(1.f / 60);  // into the run cycle
  if (mode == 1)
    for (auto* a : animators) a->SetTrigger("Dance");
  for (int i = 0; i < 30; ++i) e.Tick(1.f / 60);
  // A long cross-fade keeps every member mid-fade for the whole measurement.
  if (mode == 2) {
    auto* c = e.assets().Find<engine::AnimatorController>("MemberController");
    for (auto& t : c->transitions) t.duration = 1e6f;
    for (auto* a : animators) a->SetTrigger("Shoot");
    e.Tick(1.f / 60);
  }
  bench_support::AllocationScope allocations;
  long frames = 0;
  for (auto _ : state) {
    e.Tick(1.f / 60);
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(allocations.Made().count) / static_cast<double>(frames);
  state.counters["members"] = members;
}
BENCHMARK(BM_MemberRigs)
    ->Name("member_rigs")
    ->ArgsProduct({{10, 100, 1000}, {0}})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
