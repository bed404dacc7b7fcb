#pragma once
// Draws the interface over the 3D image: each frame, the renderer's overlay pass asks for the
// canvases' draw list and records it (rounded rectangles, sprite parts, text, scroll-view clips).
// Also gives the kit the renderer's font to measure text with, so layout and drawing agree.
// A separate library, so the kit itself stays free of the renderer (headless tests, benchmarks).
#include <memory>

namespace engine {
class Engine;
}

namespace engine::ui {

// Connects the engine's interface to its render world for the engine's lifetime. Safe to call
// more than once (later calls do nothing).
void DrawInterfaceInOverlay(Engine& engine);

}  // namespace engine::ui
