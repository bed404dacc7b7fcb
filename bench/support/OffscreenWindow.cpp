/*
 * Opens a window for a benchmark to draw in; failure marks the state as skipped and returns null,
 * so the caller need only test the pointer.
 */
#include "bench/support/OffscreenWindow.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

namespace bench_support {

std::unique_ptr<engine::Window> OpenOffscreenWindow(benchmark::State& state) {
  if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  auto opened = engine::Window::Open({"bench", 540, 960, false});
  if (!opened) {
    state.SkipWithError(("no GL ES 3 context: " + opened.error()).c_str());
    return nullptr;
  }
  return std::move(opened).value();
}

}  // namespace bench_support
