#pragma once
// Input from SDL events. The left mouse button or the first finger is the primary pointer; the
// mouse events SDL makes from fingers, and the touches it makes from the mouse, do not count
// twice. Every press and release since the last frame shows in the frame's edges. Keys and mouse
// buttons map to virtual buttons by name through the content's InputConfiguration; until one is
// given, a built-in table ("Fire1" left Ctrl, "Fire2" left Alt, "Cancel" Escape, "Submit" Return,
// "Jump" Space, "Left"/"Right" arrows and A/D, "Debug" F1 and backquote, "Pause" P) serves. The
// window's focus and visibility, and a phone app's going to the background, show as `focused`.
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class InputConfiguration;

class SdlInput : public InputSource {
 public:
  explicit SdlInput(SDL_Window* window) : window_(window) {}
  void Poll(InputSnapshot& state) override;
  // Other modules (the window, the debug panel) see every event first; returning true eats it.
  void SetEventHook(std::function<bool(const SDL_Event&)> hook) { hook_ = std::move(hook); }
  // Replaces every binding with the configuration's (names it does not know bind nothing; the
  // content check names them).
  void SetConfiguration(const InputConfiguration& config);

  static std::optional<SDL_Keycode> KeyFromName(std::string_view name);
  static std::optional<std::uint8_t> MouseButtonFromName(std::string_view name);

 private:
  struct Binding {
    std::string button;
    std::vector<SDL_Keycode> keys;
    std::vector<std::uint8_t> mouseButtons;
  };
  static std::vector<Binding> DefaultBindings();
  // A key or mouse button went down or up: the virtual buttons bound to it follow.
  void Physical(InputSnapshot& state, SDL_Keycode key, std::uint8_t mouseButton, bool down);

  struct Frame {
    float width, height;   // in pixels
    float scaleX, scaleY;  // pixels per window unit (high-density screens)
  };
  // False when the event must wait for the next frame: a press after a release of the pointer, a
  // key's release after its press.
  bool Apply(const SDL_Event& e, const Frame& frame, InputSnapshot& state);

  SDL_Window* window_;
  std::function<bool(const SDL_Event&)> hook_;
  SDL_FingerID primaryFinger_ = -1;
  bool fingerDown_ = false;
  bool mouseDown_ = false;
  Vector2 position_{0, 0};
  std::optional<SDL_Event> kept_;  // a press that followed a release within one frame, or the like
  std::vector<SDL_Keycode> pressedThisFrame_;  // keys pressed during the frame being filled
  bool quit_ = false;
  // What the window and the system said last: focus, shown, and (on a phone) in the background.
  bool hasFocus_ = true, shown_ = true, background_ = false;
  std::vector<Binding> bindings_ = DefaultBindings();
  std::vector<SDL_Keycode> keysDown_;
  std::vector<std::uint8_t> mouseButtonsDown_;
};

}  // namespace engine
