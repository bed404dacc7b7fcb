#include "app/KeyboardSteering.h"

#include <algorithm>

namespace {
bool Held(const engine::InputSnapshot& s, const char* button) {
  return std::find(s.buttonsHeld.begin(), s.buttonsHeld.end(), button) != s.buttonsHeld.end();
}
}  // namespace

void KeyboardSteering::Poll(engine::InputSnapshot& state) {
  inner_->Poll(state);
  if (Held(state, "Cancel")) state.quit = true;
  const int direction = (Held(state, "Right") ? 1 : 0) - (Held(state, "Left") ? 1 : 0);
  if (state.pointerHeld || direction == 0) {  // the mouse or a finger has the pointer, or no key
    sliding_ = lifted_ = false;
    return;
  }
  const float width = static_cast<float>(state.screenWidth);
  if (lifted_ || !sliding_) {
    x_ = width * 0.5f;
    lifted_ = false;
    sliding_ = true;
  } else {
    x_ += static_cast<float>(direction) * screensPerFrame * width;
    if (x_ < 0 || x_ > width) {
      lifted_ = true;  // lift for a frame; the next one starts again in the middle
      return;
    }
  }
  state.pointerHeld = true;
  state.pointerPosition = {x_, static_cast<float>(state.screenHeight) * 0.15f};
}
