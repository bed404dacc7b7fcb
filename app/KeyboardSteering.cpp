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
  // The mouse or a finger has the pointer (held, or tapped within the frame), or no key.
  if (state.pointerHeld || state.pointerWentUp || direction == 0) {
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
