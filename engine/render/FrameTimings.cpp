/*
 * Records CPU and GPU times for finished frames in a fixed ring. The start hook stamps the clock,
 * the end hook fills the next slot, and a capture sets the count that readers work back from.
 */
#include "engine/render/FrameTimings.h"

#include <algorithm>

namespace engine {

void FrameTimingManager::OnFrameStart() {
  frameStart_ = Clock::now();
  inFrame_ = true;
}

void FrameTimingManager::OnEndOfFrame() {
  // An end without a matching start records nothing, so frameStart_ is never read stale.
  if (!inFrame_) return;
  inFrame_ = false;
  FrameTiming& t = history_[static_cast<size_t>(recorded_ % kHistory)];
  t.cpuFrameTime = std::chrono::duration<double, std::milli>(Clock::now() - frameStart_).count();
  t.gpuTimeAvailable = gpuTimerAvailable_ && gpuKnown_;
  t.gpuFrameTime = t.gpuTimeAvailable ? gpuMs_ : 0;
  t.frame = static_cast<std::uint64_t>(engine_.time().frameCount);
  ++recorded_;
}

void FrameTimingManager::ReportGpuTime(double milliseconds) {
  gpuMs_ = milliseconds;
  gpuKnown_ = true;
}

void FrameTimingManager::CaptureFrameTimings() { captured_ = recorded_; }

int FrameTimingManager::GetLatestTimings(int count, FrameTiming* out) const {
  const int n = std::clamp(count, 0, std::min(captured_, kHistory));
  // With captured_ at 20, the slots read are 3, 2, 1, 0, then 15.
  for (int i = 0; i < n; ++i) out[i] = history_[static_cast<size_t>((captured_ - 1 - i) % kHistory)];
  return n;
}

}  // namespace engine
