#pragma once
// Frame timings: the CPU time of each frame, measured by the frame loop from the start of the
// frame (after input) to its end, and the GPU time the renderer measured with timer queries.
// GPU time is only known where the driver offers GL_EXT_disjoint_timer_query and a renderer runs;
// elsewhere it is reported as unavailable, never as a 0 that looks like a measurement.
//
// Readers first capture (which freezes the finished frames as of now) and then copy the latest
// N of those, newest first.
#include <array>
#include <chrono>
#include <cstdint>

#include "engine/core/Engine.h"

namespace engine {

struct FrameTiming {
  double cpuFrameTime = 0;  // milliseconds
  double gpuFrameTime = 0;  // milliseconds; meaningless when !gpuTimeAvailable
  bool gpuTimeAvailable = false;
  std::uint64_t frame = 0;  // the engine's frame count
};

class FrameTimingManager final : public EngineSystem {
 public:
  static constexpr int kHistory = 16;

  explicit FrameTimingManager(Engine& engine) : engine_(engine) {}

  void OnFrameStart() override;
  void OnEndOfFrame() override;

  // Makes the frames finished so far what GetLatestTimings copies from.
  void CaptureFrameTimings();
  // Copies up to `count` of the captured timings into `out`, newest first; returns how many.
  int GetLatestTimings(int count, FrameTiming* out) const;
  // The frame finished last, captured or not; nullptr before the first.
  const FrameTiming* newest() const {
    return recorded_ ? &history_[static_cast<size_t>((recorded_ - 1) % kHistory)] : nullptr;
  }

  // The renderer's part: whether the GPU can be timed at all, and the newest GPU time that came
  // back (it lags a frame or two behind, as queries finish).
  void SetGpuTimerAvailable(bool available) { gpuTimerAvailable_ = available; }
  bool gpuTimerAvailable() const { return gpuTimerAvailable_; }
  void ReportGpuTime(double milliseconds);

 private:
  using Clock = std::chrono::steady_clock;
  Engine& engine_;
  Clock::time_point frameStart_{};
  bool inFrame_ = false;
  bool gpuTimerAvailable_ = false;
  bool gpuKnown_ = false;
  double gpuMs_ = 0;
  std::array<FrameTiming, kHistory> history_{};
  int recorded_ = 0;  // frames recorded in all
  int captured_ = 0;  // `recorded_` at the last capture
};

}  // namespace engine
