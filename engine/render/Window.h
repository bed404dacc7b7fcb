#pragma once
// The SDL window with its OpenGL ES 3.0 context. With SDL_VIDEODRIVER=offscreen SDL makes the
// context on an EGL surface without a display; everything else works the same.
#include <memory>
#include <string>

#include "engine/core/Result.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "Throng";
  int width = 540, height = 960;  // portrait phone
  bool resizable = true;
  bool vsync = false;  // at first; the app's frame pacer sets the swap interval for its target
};

class Window {
 public:
  // Starts SDL's video for a window someone can see, or says why there is no display: on a desktop
  // neither DISPLAY nor WAYLAND_DISPLAY, or SDL fell back to its offscreen driver by itself. An
  // offscreen driver asked for with SDL_VIDEODRIVER counts.
  static Result<void> StartVideo();
  // Opens the window and makes its context current, or says why it cannot (no video driver, no
  // GL ES 3 context).
  static Result<std::unique_ptr<Window>> Open(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  // The size of the drawing surface in pixels (larger than the window's on high-density screens).
  void DrawableSize(int& width, int& height) const;
  // Shows the frame just drawn.
  void Present();
  // Swaps wait for this many display refreshes (0: none). False when the platform refuses.
  bool SetSwapInterval(int interval);
  // The refresh rate of the window's display in Hz, 0 when unknown.
  int refreshRate() const;
  bool MakeCurrent();
  // "offscreen" when drawing without a display.
  const std::string& videoDriver() const { return driver_; }
  // The GL_VERSION and GL_RENDERER strings.
  const std::string& glVersion() const { return version_; }
  const std::string& glRenderer() const { return renderer_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::string driver_, version_, renderer_;
  bool ownsVideo_ = false;
};

}  // namespace engine
