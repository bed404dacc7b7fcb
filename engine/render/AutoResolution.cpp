/*
 * Turns measured frame times into a scale for the render buffers. At each frame's end OnEndOfFrame
 * passes the newest timing to AddFrame, which returns the scale unchanged until a window is full
 * and then decides once. The buffers are resized only when the result differs.
 */
#include "engine/render/AutoResolution.h"

#include <algorithm>

#include "engine/render/FrameTimings.h"
#include "engine/render/ScalableBuffers.h"

namespace engine {

void AutoResolution::Reset() {
  sum_ = 0;
  frames_ = 0;
  roomyWindows_ = 0;
  settling_ = 0;
}

float AutoResolution::AddFrame(double frameMs, double targetMs, float scale) {
  if (settling_ > 0) {
    --settling_;
    return scale;
  }
  sum_ += frameMs;
  if (++frames_ < settings_.windowFrames) return scale;
  const double mean = sum_ / frames_;
  sum_ = 0;
  frames_ = 0;

  float next = scale;
  if (mean > targetMs * settings_.lowerAbove) {
    roomyWindows_ = 0;
    next = std::max(settings_.minScale, scale - settings_.step);
  } else {
    const float larger = std::min(settings_.maxScale, scale + settings_.step);
    // Cost is taken to grow with the pixel count, the square of the scale. From 0.5 to 0.6 a mean
    // of 10 ms becomes 14.4 ms; at 60 fps the default limit is about 14.2 ms, so that window does
    // not count as roomy.
    const double grown = scale > 0 ? mean * (larger / scale) * (larger / scale) : mean;
    if (larger > scale && grown < targetMs * settings_.raiseBelow) {
      if (++roomyWindows_ >= settings_.raiseAfterWindows) next = larger;
    } else {
      roomyWindows_ = 0;
    }
  }
  if (next != scale) {
    roomyWindows_ = 0;
    settling_ = settings_.settleFrames;
  }
  return next;
}

void AutoResolutionSystem::OnEndOfFrame() {
  auto& buffers = engine_.Get<ScalableBufferManager>();
  const bool on = buffers.automatic();
  // Sums left from before the mode was switched off would distort the first window.
  if (on && !wasOn_) auto_.Reset();
  wasOn_ = on;
  if (!on) return;
  const FrameTiming* frame = engine_.Get<FrameTimingManager>().newest();
  if (!frame) return;
  const double ms = frame->gpuTimeAvailable ? std::max(frame->cpuFrameTime, frame->gpuFrameTime) : frame->cpuFrameTime;
  const int fps = engine_.time().targetFrameRate;
  const double targetMs = 1000.0 / (fps > 0 ? fps : 60);
  const float scale = std::max(buffers.widthScaleFactor(), buffers.heightScaleFactor());
  const float next = auto_.AddFrame(ms, targetMs, scale);
  if (next != scale) buffers.ResizeBuffers(next, next);
}

}  // namespace engine
