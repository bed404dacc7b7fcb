#pragma once
// Desktop keys for a game played by dragging: while Left or Right (arrows, A, D) is held and the
// mouse is not, the pointer is held and slides that way from the middle of the screen, as a finger
// would; releasing the key lifts it. Escape asks to quit.
#include <memory>

#include "engine/input/Input.h"

class KeyboardSteering : public engine::InputSource {
 public:
  explicit KeyboardSteering(std::unique_ptr<engine::InputSource> inner) : inner_(std::move(inner)) {}
  void Poll(engine::InputSnapshot& state) override;

  float screensPerFrame = 0.012f;  // the finger's speed, in screen widths per frame

 private:
  std::unique_ptr<engine::InputSource> inner_;
  bool sliding_ = false;
  bool lifted_ = false;  // one frame up after reaching an edge, then down in the middle again
  float x_ = 0;
};
