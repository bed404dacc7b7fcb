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
    {SDLK_d, "Right"},     {SDLK_F1, "Debug"},
};
}  // namespace

void SdlInput::Poll(InputSnapshot& state) {
  int w = state.screenWidth, h = state.screenHeight;
  if (window_) SDL_GetWindowSizeInPixels(window_, &w, &h);
  int logicalW = w, logicalH = h;
  if (window_) SDL_GetWindowSize(window_, &logicalW, &logicalH);
  const float sx = logicalW > 0 ? static_cast<float>(w) / static_cast<float>(logicalW) : 1.f;
  const float sy = logicalH > 0 ? static_cast<float>(h) / static_cast<float>(logicalH) : 1.f;
  scroll_ = 0;

  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (hook_ && hook_(e)) continue;
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers are handled below
        if (e.button.button == SDL_BUTTON_LEFT) mouseDown_ = true;
        position_ = {e.button.x * sx, static_cast<float>(h) - e.button.y * sy};
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_LEFT) mouseDown_ = false;
        position_ = {e.button.x * sx, static_cast<float>(h) - e.button.y * sy};
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        position_ = {e.motion.x * sx, static_cast<float>(h) - e.motion.y * sy};
        break;
      case SDL_MOUSEWHEEL: scroll_ += e.wheel.preciseY; break;
      case SDL_FINGERDOWN:
        if (!fingerDown_) {
          fingerDown_ = true;
          primaryFinger_ = e.tfinger.fingerId;
          position_ = {e.tfinger.x * w, (1.f - e.tfinger.y) * h};
        }
        break;
      case SDL_FINGERMOTION:
        if (fingerDown_ && e.tfinger.fingerId == primaryFinger_) position_ = {e.tfinger.x * w, (1.f - e.tfinger.y) * h};
        break;
      case SDL_FINGERUP:
        if (fingerDown_ && e.tfinger.fingerId == primaryFinger_) {
          fingerDown_ = false;
          position_ = {e.tfinger.x * w, (1.f - e.tfinger.y) * h};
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
  }
  state.pointerHeld = mouseDown_ || fingerDown_;
  state.pointerPosition = position_;
  state.screenWidth = w;
  state.screenHeight = h;
  state.scrollDelta = scroll_;
  state.quit = quit_;
}

}  // namespace engine
