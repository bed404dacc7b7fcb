// Interface cost per frame: a scroll view of N labelled buttons, dragged by the pointer (so every
// frame routes the pointer through a hit test), then the frame's draw list. Reports heap
// allocations per frame, which should be zero in steady state.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"

using namespace engine::ui;

namespace {

// ui_frame/<buttons>: one frame of dragging plus building the draw list.
void BM_UiFrame(benchmark::State& state) {
  const int buttons = static_cast<int>(state.range(0));
  engine::Log::SetEchoToStderr(false);
  const auto running = engine::CreateEngine();
  engine::Engine& e = *running;
  auto input = std::make_unique<engine::ScriptedInput>(1080, 1920);
  engine::ScriptedInput* pointer = input.get();
  e.input().SetSource(std::move(input));
  e.SetBuildList({{"Bench", nullptr}});
  e.LoadScene(0);

  engine::SceneObject* root = e.CreateObject("Canvas");
  root->AddComponent<Canvas>();
  engine::SceneObject* view = e.CreateObject("View", root);
  auto* viewRect = view->AddComponent<RectTransform>();
  viewRect->SetSizeDelta({1000, 1800});
  view->AddComponent<Image>();
  view->AddComponent<RectMask>();
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  engine::SceneObject* list = e.CreateObject("List", view);
  auto* content = list->AddComponent<RectTransform>();
  content->SetAnchorMin({0.5f, 1});
  content->SetAnchorMax({0.5f, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({1000, 160.f * static_cast<float>(buttons)});
  scroll->content = content;
  for (int i = 0; i < buttons; ++i) {
    engine::SceneObject* b = e.CreateObject("Button", list);
    auto* r = b->AddComponent<RectTransform>();
    r->SetAnchorMin({0.5f, 1});
    r->SetAnchorMax({0.5f, 1});
    r->SetSizeDelta({900, 140});
    r->SetAnchoredPosition({0, -80 - 160.f * static_cast<float>(i)});
    auto* image = b->AddComponent<Image>();
    image->sprite = "Pill";
    engine::SceneObject* label = e.CreateObject("Label", b);
    auto* lr = label->AddComponent<RectTransform>();
    lr->SetAnchorPreset(AnchorPreset::Stretch);
    lr->SetSizeDelta({0, 0});
    label->AddComponent<Text>()->SetText("Button label");
  }

  DrawList draw;
  float y = 600;
  pointer->Press({540, y});
  auto frame = [&] {
    y = y < 1400 ? y + 3 : 600;  // drag up, then jump back
    pointer->MoveTo({540, y});
    e.Tick(1.f / 60);
    BuildDrawList(e, draw);
    benchmark::DoNotOptimize(draw.items.data());
  };
  for (int i = 0; i < 120; ++i) frame();  // warm up: caches, capacities

  bench_support::AllocationScope scope;
  for (auto _ : state) frame();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(scope.Made().count) / static_cast<double>(state.iterations()));
  state.counters["items"] = static_cast<double>(draw.items.size());
}
BENCHMARK(BM_UiFrame)->Name("ui_frame")->Arg(20)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
