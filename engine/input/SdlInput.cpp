/*
 * Turns SDL's event queue into one frame's input snapshot. Poll measures the window, applies an
 * event kept from the last frame, then drains the queue through the hook and Apply until it is
 * empty or an event has to wait. Apply updates the members that outlast a frame (pointer flags,
 * position, focus) and hands keys and mouse buttons to Physical, which works out the virtual
 * buttons from the bindings. Poll copies position, size, quit and focus into the snapshot last.
 */
#include "engine/input/SdlInput.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/input/InputConfiguration.h"

namespace engine {

std::vector<SdlInput::Binding> SdlInput::DefaultBindings() {
  return {{"Fire1", {SDLK_LCTRL}, {}},          {"Fire2", {SDLK_LALT}, {}},
          {"Cancel", {SDLK_ESCAPE}, {}},        {"Submit", {SDLK_RETURN}, {}},
          {"Jump", {SDLK_SPACE}, {}},           {"Left", {SDLK_LEFT, SDLK_a}, {}},
          {"Right", {SDLK_RIGHT, SDLK_d}, {}},  {"Debug", {SDLK_F1, SDLK_BACKQUOTE}, {}}, {"Pause", {SDLK_p}, {}}};
}

std::optional<SDL_Keycode> SdlInput::KeyFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // The copy is needed because SDL wants a terminated string, which a string_view does not
  // promise.
  const SDL_Keycode key = SDL_GetKeyFromName(std::string(name).c_str());
  if (key == SDLK_UNKNOWN) return std::nullopt;
  return key;
}

std::optional<std::uint8_t> SdlInput::MouseButtonFromName(std::string_view name) {
  static constexpr std::pair<std::string_view, std::uint8_t> kButtons[] = {
      {"Left", SDL_BUTTON_LEFT}, {"Middle", SDL_BUTTON_MIDDLE}, {"Right", SDL_BUTTON_RIGHT},
      {"X1", SDL_BUTTON_X1},     {"X2", SDL_BUTTON_X2}};
  for (const auto& [n, b] : kButtons)
    if (n == name) return b;
  return std::nullopt;
}

// Rebuilds the table in the configuration's order. A button whose names are all unknown still gets
// an entry, one that nothing can trigger.
void SdlInput::SetConfiguration(const InputConfiguration& config) {
  bindings_.clear();
  for (const VirtualButton& b : config.buttons) {
    Binding binding{b.name, {}, {}};
    for (const std::string& k : b.keys)
      if (auto key = KeyFromName(k)) binding.keys.push_back(*key);
    for (const std::string& m : b.mouseButtons)
      if (auto button = MouseButtonFromName(m)) binding.mouseButtons.push_back(*button);
    bindings_.push_back(std::move(binding));
  }
}

// Callers pass either a key or a mouse button, with SDLK_UNKNOWN or 0 for the other. The held
// state is worked out again from everything that is down, not from this event alone: with the left
// arrow and A both down, letting go of A keeps "Left" held, because the arrow is still in
// `keysDown_`.
void SdlInput::Physical(InputSnapshot& state, SDL_Keycode key, std::uint8_t mouseButton, bool down) {
  // Adds a value at most once and ignores the release of one not listed, so a single release is
  // enough to clear it.
  const auto mark = [down](auto& list, auto value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (down && it == list.end()) list.push_back(value);
    if (!down && it != list.end()) list.erase(it);
  };
  if (key != SDLK_UNKNOWN) mark(keysDown_, key);
  if (mouseButton) mark(mouseButtonsDown_, mouseButton);
  // A button stays held while any of its keys or mouse buttons is.
  for (const Binding& b : bindings_) {
    // The key needs no test for SDLK_UNKNOWN: KeyFromName refuses it and the default table has
    // none, so no binding matches it.
    const bool touched = std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end() ||
                         (mouseButton && std::find(b.mouseButtons.begin(), b.mouseButtons.end(), mouseButton) !=
                                             b.mouseButtons.end());
    if (!touched) continue;
    bool held = false;
    for (SDL_Keycode k : b.keys) held |= std::find(keysDown_.begin(), keysDown_.end(), k) != keysDown_.end();
    for (std::uint8_t m : b.mouseButtons)
      held |= std::find(mouseButtonsDown_.begin(), mouseButtonsDown_.end(), m) != mouseButtonsDown_.end();
    auto& list = state.buttonsHeld;
    auto it = std::find(list.begin(), list.end(), b.button);
    if (held && it == list.end()) list.push_back(b.button);
    if (!held && it != list.end()) list.erase(it);
  }
}

void SdlInput::Poll(InputSnapshot& state) {
  // Without a window, the size already in the state stands and both scales come out as 1.
  int w = state.screenWidth, h = state.screenHeight;
  if (window_) SDL_GetWindowSizeInPixels(window_, &w, &h);
  int logicalW = w, logicalH = h;
  if (window_) SDL_GetWindowSize(window_, &logicalW, &logicalH);
  // Mouse events come in window units and the snapshot is in pixels. A window 540 units wide with
  // 1080 pixels has a scale of 2, so a mouse x of 100 becomes 200.
  const Frame frame{static_cast<float>(w), static_cast<float>(h),
                    logicalW > 0 ? static_cast<float>(w) / static_cast<float>(logicalW) : 1.f,
                    logicalH > 0 ? static_cast<float>(h) / static_cast<float>(logicalH) : 1.f};
  state.pointerHeld = mouseDown_ || fingerDown_;  // a wrapping source may have changed it
  // Has to be emptied before the kept event is applied: a key release kept from the last frame
  // would otherwise still find its press here and be refused again.
  pressedThisFrame_.clear();
  state.scrollDelta = 0;

  // A press kept from the last frame comes first; it cannot be refused in a frame of its own.
  if (kept_) {
    const SDL_Event e = *kept_;
    // Emptied before the loop below, which runs only while nothing is kept. The event is not shown
    // to the hook again, having passed it when it was first polled.
    kept_.reset();
    Apply(e, frame, state);
  }
  SDL_Event e;
  // Stops at the first refused event; the rest stay in SDL's queue until the next Poll.
  while (!kept_ && SDL_PollEvent(&e)) {
    if (hook_ && hook_(e)) continue;
    // Later events wait with it, so that they keep their order.
    if (!Apply(e, frame, state)) kept_ = e;
  }
  state.pointerPosition = position_;
  state.screenWidth = w;
  state.screenHeight = h;
  state.quit = quit_;
  // All three must agree, so regaining the focus does not count while the window is hidden or the
  // app is in the background.
  state.focused = hasFocus_ && shown_ && !background_;
}

bool SdlInput::Apply(const SDL_Event& e, const Frame& frame, InputSnapshot& state) {
  // SDL's y runs down from the top; the engine's runs up from the bottom.
  const auto mouseAt = [&](int x, int y) {
    // With 960 pixels of height and a scale of 1, SDL's y of 100 becomes 860.
    return Vector2{static_cast<float>(x) * frame.scaleX, frame.height - static_cast<float>(y) * frame.scaleY};
  };
  const auto fingerAt = [&](const SDL_TouchFingerEvent& f) {
    return Vector2{f.x * frame.width, (1.f - f.y) * frame.height};  // fingers come normalized, 0..1
  };
  switch (e.type) {
    // Never reset, so each later frame reports the quit as well.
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
        // Refused before any member changes, so that applying the same event again next frame
        // starts from the same state.
        if (!PressPointer(state)) return false;
        mouseDown_ = true;
      }
      Physical(state, SDLK_UNKNOWN, e.button.button, true);
      position_ = mouseAt(e.button.x, e.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // A release whose press was never applied, for instance because the hook ate it, makes no
      // pointer edge.
      if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        // Mouse and finger share one pointer, which goes up only when neither holds it any longer.
        if (!fingerDown_) ReleasePointer(state);
      }
      Physical(state, SDLK_UNKNOWN, e.button.button, false);
      position_ = mouseAt(e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      position_ = mouseAt(e.motion.x, e.motion.y);
      break;
    // Adds up, since several wheel events can fall within one frame.
    case SDL_MOUSEWHEEL: state.scrollDelta += e.wheel.preciseY; break;
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerDown_) break;  // the mouse's copy, or a second finger
      if (!PressPointer(state)) return false;
      fingerDown_ = true;
      // Motion and release are matched against this id, so a second finger can neither move the
      // pointer nor let it go.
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
    case SDL_KEYUP: {
      // Repeats of a held key carry no change of state.
      if (e.key.repeat) break;
      const bool down = e.type == SDL_KEYDOWN;
      // A key let go in the frame that pressed it (a quick tap at a low frame rate) stays held
      // for that frame; the release waits for the next one, so the press is seen.
      if (!down && std::find(pressedThisFrame_.begin(), pressedThisFrame_.end(), e.key.keysym.sym) !=
                       pressedThisFrame_.end())
        return false;
      // Recorded only once the event is accepted; the list serves the release test above for the
      // rest of this frame.
      if (down) pressedThisFrame_.push_back(e.key.keysym.sym);
      Physical(state, e.key.keysym.sym, 0, down);
      break;
    }
    default: break;
  }
  return true;
}

}  // namespace engine
