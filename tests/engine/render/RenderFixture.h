#pragma once
// A test world with a window and the renderer, drawing offscreen (SDL_VIDEODRIVER=offscreen
// unless the environment names another driver). Tests skip, saying why, when no GL ES 3 context
// can be made here.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 96, kHeight = 128;

  void SetUp() override {
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    auto window = engine::Window::Open({"render test", kWidth, kHeight, false});
    if (!window) GTEST_SKIP() << "No OpenGL ES 3 context, so nothing can be drawn here: " << window.error();
    window_ = std::move(window).value();
    engine::RendererOptions options;
    options.present = false;
    world_ = std::make_unique<TestWorld>(1.f / 60.f, engine::EngineDef{.window = window_.get(), .renderer = options});
    renderer_ = &world_->engine().Get<engine::Renderer>();
  }
  void TearDown() override {
    world_.reset();
    window_.reset();
  }

  TestWorld& world() { return *world_; }
  engine::Renderer& renderer() { return *renderer_; }

  // A camera at the origin looking along +z, tagged as the main camera.
  engine::Camera* AddCamera(engine::Color background = {0, 0, 1, 1}) {
    engine::SceneObject* o = world_->Create("Camera");
    o->SetTag("MainCamera");
    auto* cam = o->AddComponent<engine::Camera>();
    cam->backgroundColor = background;
    return cam;
  }

  // Draws one frame and returns what it showed.
  const engine::Image& Frame() {
    renderer_->CaptureNextFrame();
    world_->Step();
    return renderer_->capturedFrame();
  }

 private:
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<TestWorld> world_;
  engine::Renderer* renderer_ = nullptr;
};

// Colours compared with a tolerance per channel (0..1).
inline bool Near(const engine::Color& a, const engine::Color& b, float tolerance = 0.02f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace testing_support

namespace engine {
inline std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
}  // namespace engine
