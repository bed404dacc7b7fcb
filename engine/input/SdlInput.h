#pragma once
// Input from SDL events: the left mouse button or the first finger is the primary pointer;
// keys map to virtual buttons by name ("Fire1" left Ctrl, "Fire2" left Alt, "Cancel" Escape,
// "Submit" Return, "Jump" Space, "Left"/"Right" arrows and A/D).
#include <SDL2/SDL.h>

#include <functional>

#include "engine/input/Input.h"

namespace engine {

class SdlInput : public InputSource {
 public:
  explicit SdlInput(SDL_Window* window) : window_(window) {}
  void Poll(InputSnapshot& state) override;
  // Other modules (the window, the debug panel) see every event first; returning true eats it.
  void SetEventHook(std::function<bool(const SDL_Event&)> hook) { hook_ = std::move(hook); }

 private:
  SDL_Window* window_;
  std::function<bool(const SDL_Event&)> hook_;
  SDL_FingerID primaryFinger_ = -1;
  bool fingerDown_ = false;
  bool mouseDown_ = false;
  Vector2 position_{0, 0};
  float scroll_ = 0;
  bool quit_ = false;
};

}  // namespace engine
