#include "engine/input/SdlInput.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace engine {
namespace {
struct KeyButton {
  SDL_Keycode key;
  std::string_view button;
};
constexpr KeyButton kKeys[] = {
    {SDLK_LCTRL, "Fire1"}, {SDLK_LALT, "Fire2"}, {SDLK_ESCAPE, "Cancel"}, {SDLK_RETURN, "Submit"},
    {SDLK_SPACE, "Jump"},  {SDLK_LEFT, "Left"},  {SDLK_a, "Left"},        {SDLK_RIGHT, "Right"},
    {SDLK_d, "Right"},     {SDLK_F1, "Debug"},        {SDLK_BACKQUOTE, "Debug"}, {SDLK_p, "Pause"},
};
}  // namespace

void SdlInput::Poll(InputSnapshot& state) {
  int w = state.screenWidth, h = state.screenHeight;
  if (window_) SDL_GetWindowSizeInPixels(window_, &w, &h);
  int logicalW = w, logicalH = h;
  if (window_) SDL_GetWindowSize(window_, &logicalW, &logicalH);
  const Frame frame{static_cast<float>(w), static_cast<float>(h),
                    logicalW > 0 ? static_cast<float>(w) / static_cast<float>(logicalW) : 1.f,
                    logicalH > 0 ? static_cast<float>(h) / static_cast<float>(logicalH) : 1.f};
  state.pointerHeld = mouseDown_ || fingerDown_;  // a wrapping source may have changed it
  state.scrollDelta = 0;

  // A press kept from the last frame comes first; it cannot be refused in a frame of its own.
  if (kept_) {
    const SDL_Event e = *kept_;
    kept_.reset();
    Apply(e, frame, state);
  }
  SDL_Event e;
  while (!kept_ && SDL_PollEvent(&e)) {
    if (hook_ && hook_(e)) continue;
    // Later events wait with it, so that they keep their order.
    if (!Apply(e, frame, state)) kept_ = e;
  }
  state.pointerPosition = position_;
  state.screenWidth = w;
  state.screenHeight = h;
  state.quit = quit_;
  state.focused = hasFocus_ && shown_ && !background_;
}

bool SdlInput::Apply(const SDL_Event& e, const Frame& frame, InputSnapshot& state) {
  // SDL's y runs down from the top; the engine's runs up from the bottom.
  const auto mouseAt = [&](int x, int y) {
    return Vector2{static_cast<float>(x) * frame.scaleX, frame.height - static_cast<float>(y) * frame.scaleY};
  };
  const auto fingerAt = [&](const SDL_TouchFingerEvent& f) {
    return Vector2{f.x * frame.width, (1.f - f.y) * frame.height};  // fingers come normalized, 0..1
  };
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: hasFocus_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: hasFocus_ = true; break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: shown_ = false; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: shown_ = true; break;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: background_ = true; break;
    case SDL_APP_DIDENTERFOREGROUND: background_ = false; break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a finger's copy: the finger itself counts
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (!PressPointer(state)) return false;
        mouseDown_ = true;
      }
      position_ = mouseAt(e.button.x, e.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        if (!fingerDown_) ReleasePointer(state);
      }
      position_ = mouseAt(e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      position_ = mouseAt(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEWHEEL: state.scrollDelta += e.wheel.preciseY; break;
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerDown_) break;  // the mouse's copy, or a second finger
      if (!PressPointer(state)) return false;
      fingerDown_ = true;
      primaryFinger_ = e.tfinger.fingerId;
      position_ = fingerAt(e.tfinger);
      break;
    case SDL_FINGERMOTION:
      if (fingerDown_ && e.tfinger.touchId != SDL_MOUSE_TOUCHID && e.tfinger.fingerId == primaryFinger_)
        position_ = fingerAt(e.tfinger);
      break;
    case SDL_FINGERUP:
      if (fingerDown_ && e.tfinger.touchId != SDL_MOUSE_TOUCHID && e.tfinger.fingerId == primaryFinger_) {
        fingerDown_ = false;
        if (!mouseDown_) ReleasePointer(state);
        position_ = fingerAt(e.tfinger);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) break;
      for (const auto& k : kKeys) {
        if (k.key != e.key.keysym.sym) continue;
        auto& held = state.buttonsHeld;
        const bool down = e.type == SDL_KEYDOWN;
        auto it = std::find(held.begin(), held.end(), k.button);
        if (down && it == held.end()) held.emplace_back(k.button);
        if (!down && it != held.end()) held.erase(it);
      }
      break;
    default: break;
  }
  return true;
}

}  // namespace engine
