#pragma once
// The window drawing benchmarks render into: 540x960, offscreen (SDL_VIDEODRIVER=offscreen unless
// the environment sets a driver). Without a GL ES 3 context the benchmark is skipped with the reason.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/Window.h"

namespace bench_support {

std::unique_ptr<engine::Window> OpenOffscreenWindow(benchmark::State& state);

}  // namespace bench_support
