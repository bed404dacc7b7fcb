#pragma once
// The engine's clocks for the current frame. During physics steps deltaTime reads the fixed step.
#include <cstdint>

namespace engine {

struct Time {
  float deltaTime = 0;          // scaled seconds of this frame (fixedDeltaTime inside physics steps)
  float unscaledDeltaTime = 0;  // real seconds of this frame, clamped to maximumDeltaTime
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;      // real seconds since start
  double fixedTime = 0;         // scaled seconds simulated by physics steps
  float timeScale = 1;          // 0 freezes scaled time, waits, tweens on scaled time and physics
  // Holds scaled time at 0 whatever timeScale says. Kept apart from timeScale so that a pause and
  // whoever else sets the scale (an ad holding it at 0, a slow motion) do not undo each other:
  // on resume the scale is what its owner last made it.
  bool paused = false;
  float fixedDeltaTime = 1.f / 50.f;
  float maximumDeltaTime = 1.f / 3.f;
  int maxPhysicsStepsPerFrame = 8;
  int targetFrameRate = 60;  // the app's frame pacing; -1 runs unpaced
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
