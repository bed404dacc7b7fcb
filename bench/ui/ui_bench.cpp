// Interface cost per frame: a scroll view of N labelled buttons, dragged by the pointer (so every
// frame routes the pointer through a hit test), then the frame's draw list, alone or drawn by the
// renderer. Reports heap allocations per frame after warm-up: allocs/frame counts every one, the GL
// driver's included when drawn (llvmpipe allocates inside draw calls and buffer uploads);
// own_allocs/frame counts the program's own (operator new and Bullet's allocator), which should be
// zero in steady state.
//
//   SDL_VIDEODRIVER=offscreen build/bench/ui/ui_bench
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>

#include "bench/support/AllocationCounter.h"
#include "bench/support/OffscreenWindow.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"

using namespace engine::ui;

namespace {

// A scroll view of labelled buttons on a canvas, pressed at (540, 600) and ready to be dragged.
engine::ScriptedInput& BuildScrollView(engine::Engine& e, int buttons) {
  auto input = std::make_unique<engine::ScriptedInput>(1080, 1920);
  engine::ScriptedInput& pointer = *input;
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
  pointer.Press({540, 600});
  return pointer;
}

// Drags up, then jumps back.
void Drag(engine::ScriptedInput& pointer, float& y) {
  y = y < 1400 ? y + 3 : 600;
  pointer.MoveTo({540, y});
}

void ReportAllocations(benchmark::State& state, const bench_support::AllocationScope& scope) {
  const bench_support::Allocations made = scope.Made();
  const auto frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(made.count) / frames;
  state.counters["own_allocs/frame"] = static_cast<double>(made.own) / frames;
}

// ui_frame/<buttons>: one frame of dragging plus building the draw list (no window).
void BM_UiFrame(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  const auto running = engine::CreateEngine();
  engine::Engine& e = *running;
  engine::ScriptedInput& pointer = BuildScrollView(e, static_cast<int>(state.range(0)));
  DrawList draw;
  float y = 600;
  auto frame = [&] {
    Drag(pointer, y);
    e.Tick(1.f / 60);
    BuildDrawList(e, draw);
    benchmark::DoNotOptimize(draw.items.data());
  };
  for (int i = 0; i < 300; ++i) frame();  // warm up over a whole drag (caches, capacities)

  bench_support::AllocationScope scope;
  for (auto _ : state) frame();
  ReportAllocations(state, scope);
  state.counters["items"] = static_cast<double>(draw.items.size());
}

// ui_frame_drawn/<buttons>: the same frame as the game runs it, drawn by the renderer's overlay
// into an offscreen 540x960 window (SDL_VIDEODRIVER=offscreen unless set), plus glFinish.
void BM_UiFrameDrawn(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  auto window = bench_support::OpenOffscreenWindow(state);
  if (!window) return;
  {
    const auto running = engine::CreateEngine({.window = window.get()});  // renderer and interface overlay
    engine::Engine& e = *running;
    engine::ScriptedInput& pointer = BuildScrollView(e, static_cast<int>(state.range(0)));
    engine::SceneObject* cam = e.CreateObject("camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    float y = 600;
    auto frame = [&] {
      Drag(pointer, y);
      e.Tick(1.f / 60);
      glFinish();
    };
    for (int i = 0; i < 300; ++i) frame();

    bench_support::AllocationScope scope;
    for (auto _ : state) frame();
    ReportAllocations(state, scope);
  }
}

BENCHMARK(BM_UiFrame)->Name("ui_frame")->Arg(20)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiFrameDrawn)->Name("ui_frame_drawn")->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
