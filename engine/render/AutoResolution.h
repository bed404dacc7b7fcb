#pragma once
// The automatic mode of the scalable render buffers: when frames take longer than the target
// frame time, the 3D image is drawn smaller, a step at a time; when there is room again it grows
// back. Off by default (ScalableBufferManager::SetAutomatic; the game's --auto-resolution and its
// debug panel switch it on).
//
// Decisions are taken on the mean of a window of frames, never on one frame. The two thresholds
// lie apart (hysteresis): it steps down when the mean is over the target by a margin, and steps up
// only when the mean, scaled by the larger image's pixel count, would still be well under the
// target for several windows in a row. Counting every millisecond as pixel work overestimates the
// larger image's cost, so a step up is not followed by a step back down.
#include "engine/core/Engine.h"

namespace engine {

struct AutoResolutionSettings {
  float minScale = 0.5f;
  float maxScale = 1.f;
  float step = 0.1f;
  int windowFrames = 30;        // frames averaged per decision
  float lowerAbove = 1.05f;     // step down when the mean is over target x this
  float raiseBelow = 0.85f;     // step up when the mean at the larger scale would be under target x this ...
  int raiseAfterWindows = 3;    // ... in this many windows in a row
  int settleFrames = 5;         // frames not counted after a change (new buffers, a first slow frame)
};

class AutoResolution {
 public:
  explicit AutoResolution(AutoResolutionSettings settings = {}) : settings_(settings) {}

  // One frame's time at `scale`, against the target frame time; returns the scale for the coming
  // frames (`scale` itself while nothing is decided).
  float AddFrame(double frameMs, double targetMs, float scale);
  // Forgets the frames seen (the mode switched on again, a manual change).
  void Reset();
  const AutoResolutionSettings& settings() const { return settings_; }

 private:
  AutoResolutionSettings settings_;
  double sum_ = 0;
  int frames_ = 0;
  int roomyWindows_ = 0;
  int settling_ = 0;
};

// Each frame's end, while the buffers' automatic mode is on: the frame's time (the CPU's, or the
// GPU's when it is known and longer) goes to AutoResolution and the buffers follow its scale.
class AutoResolutionSystem final : public EngineSystem {
 public:
  explicit AutoResolutionSystem(Engine& engine, AutoResolutionSettings settings = {})
      : engine_(engine), auto_(settings) {}
  void OnEndOfFrame() override;
  const AutoResolution& logic() const { return auto_; }

 private:
  Engine& engine_;
  AutoResolution auto_;
  bool wasOn_ = false;
};

}  // namespace engine
