// Frames of the crowd scene drawn offscreen at 540x960 (SDL_VIDEODRIVER=offscreen unless set):
// N characters from primitives (capsule body, sphere head, box gun, blob shadow) and 1000 bullets
// with trails in flight. Each iteration is one engine frame plus glFinish, so the time includes
// the GPU's (on Mesa's llvmpipe, the CPU rasteriser's) work. Counters are from the last frame;
// draw calls should not grow with the crowd. The post-processing cases run the game camera's
// PostProcessor with the game's shaders (content/assets/render/Shaders.json): none, the vignette,
// or the vignette and the blur at half size; the scaled cases draw the 3D image at a fraction of
// the window (render scale) and stretch it.
//
// On Mesa's llvmpipe the vertex work happens inside the draw calls, so render_cpu_ms includes it;
// the engine's own share of the frame is small (a profile shows the rasteriser). allocs/frame
// counts every heap allocation per frame after warm-up, the GL driver's included: on llvmpipe its
// draw module allocates vertex buffers as it draws (thousands a frame here, growing with the
// instances), so there the figure is the driver's. own_allocs/frame counts the program's own
// (operator new and Bullet's allocator) and should be 0 (a breakpoint on malloc during measured
// frames stops only in the driver).
//
//   SDL_VIDEODRIVER=offscreen taskset -c 11 build-<dir>/bench/render/render_bench
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "bench/support/OffscreenWindow.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScalableBuffers.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"
#include "game/rendering/PostProcessor.h"

namespace {

using engine::PrimitiveType;
using engine::Vector3;

// Flies along +z and wraps back to the start of the track.
struct Flight : engine::Component {
  void OnUpdate() {
    Vector3 p = transform().position();
    p.z += 20 * engine().time().deltaTime;
    if (p.z > 40) p.z -= 40;
    transform().SetPosition(p);
  }
};

engine::Material* MakeMaterial(engine::Engine& e, const char* name, engine::Color c) {
  auto* m = e.assets().Create<engine::Material>(name, engine::Shader::Builtin("Lit"));
  m->SetColor(c);
  return m;
}

void Part(engine::Engine& e, engine::SceneObject* parent, PrimitiveType type, Vector3 at, Vector3 scale,
          engine::Material* m) {
  engine::SceneObject* o = e.CreateObject("part", parent);
  o->transform().SetLocalPosition(at);
  o->transform().SetLocalScale(scale);
  o->AddComponent<engine::MeshRenderer>(type, m);
}

struct CrowdCase {
  int labels = 0;
  int postPasses = -1;  // -1: no PostProcessor; 0: one with both passes off; 1: vignette; 2: and blur
  float renderScale = 1;
  int postProcessors = 1;  // how many in a row, each blurring at full size when more than one
  bool fullSizeBlur = false;
};

// The game camera's post-processing, with the game's own shaders: `count` PostProcessors in a row.
void AddPostProcessing(engine::Engine& e, engine::SceneObject& camera, int passes, int count = 1, float divider = 2) {
  std::ifstream in(THRONG_SOURCE_DIR "/content/assets/render/Shaders.json");
  std::stringstream text;
  text << in.rdbuf();
  if (!engine::Content::LoadFiles(e, e.Get<engine::TypeRegistry>(), {{"assets/render/Shaders.json", text.str()}}))
    return;
  for (int i = 0; i < count; ++i) {
    auto* post = camera.AddComponent<PostProcessor>();
    post->VignetteShader = e.assets().Find<engine::Shader>("Vignette");
    post->BlurShader = e.assets().Find<engine::Shader>("Blur");
    post->VignetteEnabled = passes >= 1;
    post->BlurEnabled = passes >= 2;
    post->BlurRadius = 3;
    post->BlurTextureResolutionDivider = divider;
  }
}

void BuildCrowd(engine::Engine& e, int characters, int bullets, const CrowdCase& options) {
  const int labels = options.labels;
  engine::Material* body = MakeMaterial(e, "body", {0.22f, 0.52f, 0.98f});
  engine::Material* head = MakeMaterial(e, "head", {1.f, 0.86f, 0.72f});
  engine::Material* gun = MakeMaterial(e, "gun", {0.18f, 0.19f, 0.24f});
  engine::Material* shot = MakeMaterial(e, "bullet", {1.f, 0.85f, 0.25f});
  engine::Material* ground = MakeMaterial(e, "ground", {0.8f, 0.8f, 0.83f});

  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(characters))));
  const float spacing = 0.5f, half = static_cast<float>(side) * spacing * 0.5f;
  engine::SceneObject* cam = e.CreateObject("camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 4 + half * 1.6f, -4 - half * 1.4f});
  cam->transform().LookAt({0, 0, half * 0.8f});
  cam->AddComponent<engine::Camera>();
  if (options.postPasses >= 0)
    AddPostProcessing(e, *cam, options.postPasses, options.postProcessors, options.postProcessors > 1 || options.fullSizeBlur ? 1.f : 2.f);
  e.CreateObject("sun")->AddComponent<engine::Light>();
  Part(e, nullptr, PrimitiveType::Box, {0, -0.1f, 20}, {std::max(8.f, half * 2 + 2), 0.2f, 60}, ground);

  for (int i = 0; i < characters; ++i) {
    engine::SceneObject* c = e.CreateObject("character");
    c->transform().SetPosition({static_cast<float>(i % side) * spacing - half, 0, static_cast<float>(i / side) * spacing});
    c->AddComponent<engine::BlobShadow>()->radius = 0.3f;
    Part(e, c, PrimitiveType::Capsule, {0, 0.5f, 0}, {0.4f, 0.3f, 0.4f}, body);
    Part(e, c, PrimitiveType::Sphere, {0, 0.95f, 0}, {0.3f, 0.3f, 0.3f}, head);
    Part(e, c, PrimitiveType::Box, {0.15f, 0.5f, 0.2f}, {0.08f, 0.08f, 0.3f}, gun);
    if (i < labels) {  // a count over a character, as over the game's crowds and walls
      engine::SceneObject* label = e.CreateObject("label", c);
      label->transform().SetLocalPosition({0, 1.5f, 0});
      label->AddComponent<engine::TextLabel>(std::to_string(i + 10), 0.4f);
    }
  }
  // Bullets are a few pixels across: a coarse sphere, as the game's bullet template uses.
  std::vector<std::uint32_t> idx;
  auto verts = engine::Mesh::MakeSphere(8, 6, idx);
  auto* bulletMesh = static_cast<engine::Mesh*>(
      e.assets().Add(std::make_unique<engine::Mesh>("bullet-mesh", std::move(verts), std::move(idx))));
  for (int i = 0; i < bullets; ++i) {
    engine::SceneObject* b = e.CreateObject("bullet");
    b->transform().SetPosition({static_cast<float>(i % 40) * 0.4f - 8, 0.55f, static_cast<float>(i / 40) * 1.6f});
    b->transform().SetLocalScale({0.12f, 0.12f, 0.12f});
    b->AddComponent<engine::MeshRenderer>(*bulletMesh, shot);
    b->AddComponent<engine::TrailRenderer>()->width = 0.08f;
    b->AddComponent<Flight>();
  }
}

void RenderCrowd(benchmark::State& state, const CrowdCase& options) {
  engine::Log::SetEchoToStderr(false);
  auto window = bench_support::OpenOffscreenWindow(state);
  if (!window) return;
  {
    const auto running = engine::CreateEngine({.window = window.get()});
    engine::Engine& e = *running;
    auto& renderer = e.Get<engine::Renderer>();
    e.SetBuildList({{"crowd", nullptr}});
    e.LoadScene(0);
    renderer.SetResolutionScale(options.renderScale, options.renderScale);
    BuildCrowd(e, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), options);
    for (int i = 0; i < 30; ++i) {  // trails fill, buffers settle
      e.Tick(1.f / 60);
      glFinish();
    }
    double gpu = 0, cpu = 0;
    bench_support::AllocationScope allocations;
    for (auto _ : state) {
      e.Tick(1.f / 60);
      glFinish();
      gpu += renderer.stats().gpuMs;
      cpu += renderer.stats().cpuMs;
    }
    const engine::FrameStats& s = renderer.stats();
    const double n = static_cast<double>(state.iterations());
    const bench_support::Allocations made = allocations.Made();
    state.counters["allocs/frame"] = static_cast<double>(made.count) / n;
    state.counters["own_allocs/frame"] = static_cast<double>(made.own) / n;
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["triangles"] = s.triangles;
    state.counters["render_cpu_ms"] = cpu / n;
    state.counters["gpu_ms"] = s.gpuTimeKnown ? gpu / n : -1;
  }
  engine::Log::SetEchoToStderr(true);
}

// A scene whose frame is mostly pixel work (a few characters under the vignette and a full-size
// blur), heavy enough on llvmpipe that the full render scale misses a 30 fps target (range 1, the
// engine's target frame rate). With the automatic mode (range 0: 1 on, 0 off) the scale steps down during the warm-up and the measured frames run at
// the scale it settled on. frame_ms is each frame's wall time including glFinish; over_target the
// share of measured frames slower than the target.
void RenderAutoScale(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  auto window = bench_support::OpenOffscreenWindow(state);
  if (!window) return;
  {
    const auto running = engine::CreateEngine({.window = window.get()});
    engine::Engine& e = *running;
    auto& buffers = e.Get<engine::ScalableBufferManager>();
    e.SetBuildList({{"heavy", nullptr}});
    e.LoadScene(0);
    BuildCrowd(e, 10, 0, {.postPasses = 2, .fullSizeBlur = true});
    e.time().targetFrameRate = static_cast<int>(state.range(1));
    buffers.SetAutomatic(state.range(0) != 0);
    using Clock = std::chrono::steady_clock;
    const double targetMs = 1000.0 / e.time().targetFrameRate;
    for (int i = 0; i < 400; ++i) {  // long enough for the automatic mode to step down and settle
      e.Tick(1.f / 60);
      glFinish();
    }
    double total = 0;
    int over = 0;
    const float settled = buffers.widthScaleFactor();
    for (auto _ : state) {
      const auto start = Clock::now();
      e.Tick(1.f / 60);
      glFinish();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      total += ms;
      over += ms > targetMs;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["target_ms"] = targetMs;
    state.counters["frame_ms"] = total / n;
    state.counters["over_target"] = over / n;
    state.counters["scale_settled"] = settled;
    state.counters["scale_at_end"] = buffers.widthScaleFactor();
  }
  engine::Log::SetEchoToStderr(true);
}

}  // namespace

void render_crowd(benchmark::State& state) { RenderCrowd(state, {}); }
// render_crowd_labelled/<characters>/<bullets>/<labels>: the same with world text labels.
void render_crowd_labelled(benchmark::State& state) { RenderCrowd(state, {.labels = static_cast<int>(state.range(2))}); }
// render_crowd_post/<characters>/<bullets>/<passes>: with the PostProcessor (0 both passes off,
// 1 vignette, 2 vignette and half-size blur).
void render_crowd_post(benchmark::State& state) { RenderCrowd(state, {.postPasses = static_cast<int>(state.range(2))}); }
// render_crowd_scaled/<characters>/<bullets>/<percent>: the 3D image at this render scale.
void render_crowd_scaled(benchmark::State& state) {
  RenderCrowd(state, {.renderScale = static_cast<float>(state.range(2)) / 100.f});
}

BENCHMARK(render_crowd)->Args({10, 1000})->Args({300, 1000})->Args({3000, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(render_crowd_labelled)->Args({300, 1000, 50})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(render_crowd_post)->Args({300, 1000, 0})->Args({300, 1000, 1})->Args({300, 1000, 2})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(render_crowd_scaled)->Args({300, 1000, 100})->Args({300, 1000, 50})->Unit(benchmark::kMillisecond)->UseRealTime();

// render_auto_scale/<automatic 0|1>/<target frame rate>: the same heavy scene without and with
// the automatic render scale.
void render_auto_scale(benchmark::State& state) { RenderAutoScale(state); }
BENCHMARK(render_auto_scale)->Args({0, 30})->Args({1, 30})->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
