/*
 * Checks for a usable display, opens an SDL window with an OpenGL ES 3 context, and wraps
 * presenting and swap control. Open fills a Window step by step and returns it only when the
 * context is current and its version string is accepted. SDL counts subsystem starts, so the
 * destructor gives back Open's own start and leaves one made by StartVideo in place.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string_view>

#include "engine/render/Gl.h"

namespace engine {

Result<void> Window::StartVideo() {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
#ifndef __ANDROID__  // a phone always has its screen
  if (!requested && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    return Fail(std::string("neither DISPLAY nor WAYLAND_DISPLAY is set"));
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Fail(std::string(SDL_GetError()));
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // An offscreen or dummy driver passes only if SDL_VIDEODRIVER named it; otherwise SDL chose it
  // for want of a screen, and the start is undone.
  if ((driver == "offscreen" || driver == "dummy") && (!requested || driver != requested)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return Fail(std::string("no X11 or Wayland display found"));
  }
  return {};
}

Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& options) {
  const auto fail = [](const std::string& what) { return Fail(what + ": " + SDL_GetError()); };
  // From here an early return destroys w, whose destructor releases just the parts already set.
  std::unique_ptr<Window> w(new Window());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video could not start");
  w->ownsVideo_ = true;
  w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";

  // Attributes are global to SDL and apply to windows and contexts made afterwards, so they are
  // reset and set before both.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) return fail("the window could not be made");
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return fail("no OpenGL ES 3.0 context");
  if (SDL_GL_MakeCurrent(w->window_, w->context_) != 0) return fail("the GL context could not be made current");
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  const auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  w->version_ = str(GL_VERSION);
  w->renderer_ = str(GL_RENDERER);
  if (w->version_.rfind("OpenGL ES 3", 0) != 0) {
    // fail appends SDL_GetError(), so the unsuitable version is stored there to appear in the
    // message.
    SDL_SetError("the context is \"%s\"", w->version_.c_str());
    return fail("no OpenGL ES 3 context");
  }
  return w;
}

Window::~Window() {
  // The context goes before its window, and both before the video subsystem.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::Present() { SDL_GL_SwapWindow(window_); }

bool Window::SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

int Window::refreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

bool Window::MakeCurrent() { return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0; }

}  // namespace engine
