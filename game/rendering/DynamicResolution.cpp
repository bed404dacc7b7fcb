/*
 * Steps a width and a height scale on button presses, hands them to the engine's buffer manager
 * and rewrites a text report every frame. OnUpdate works in a fixed order: input, resize, timing
 * sample, report, so the report already follows this frame's press. Write stores the text before
 * it looks for a label, which keeps report() usable without one.
 */
#include "game/rendering/DynamicResolution.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ScalableBuffers.h"
#include "engine/ui/Graphic.h"

std::string DynamicResolution::ResolutionLines() const {
  const auto& buffers = engine().Get<engine::ScalableBufferManager>();
  const engine::Input& input = engine().input();
  // Uses the manager's factors, not this component's own scales, since the two can differ. Rounds
  // up: a factor of 0.75 on 1081 pixels gives 810.75, shown as 811.
  const auto w = static_cast<int>(std::ceil(buffers.widthScaleFactor() * static_cast<float>(input.screenWidth())));
  const auto h = static_cast<int>(std::ceil(buffers.heightScaleFactor() * static_cast<float>(input.screenHeight())));
  return fmt::format("Scale: {:.3f}x{:.3f}\nResolution: {}x{}\n", m_widthScale, m_heightScale, w, h);
}

void DynamicResolution::Write(std::string text) {
  _report = std::move(text);
  if (engine::ui::Text* t = screenText.get()) t->SetText(_report);
}

void DynamicResolution::OnStart() { Write(ResolutionLines()); }

void DynamicResolution::OnUpdate() {
  const float oldWidth = m_widthScale, oldHeight = m_heightScale;
  const engine::Input& input = engine().input();
  if (input.GetButtonDown("Fire1")) {
    // A step that would pass the limit lands on it: 0.55 less 0.1 becomes 0.5 with the default
    // minimum.
    m_heightScale = std::max(minResolutionHeightScale, m_heightScale - scaleHeightIncrement);
    m_widthScale = std::max(minResolutionWidthScale, m_widthScale - scaleWidthIncrement);
  }
  if (input.GetButtonDown("Fire2")) {
    m_heightScale = std::min(maxResolutionHeightScale, m_heightScale + scaleHeightIncrement);
    m_widthScale = std::min(maxResolutionWidthScale, m_widthScale + scaleWidthIncrement);
  }
  auto& buffers = engine().Get<engine::ScalableBufferManager>();
  // Resizes only on a real change, so a press at the limit costs nothing.
  if (m_widthScale != oldWidth || m_heightScale != oldHeight) buffers.ResizeBuffers(m_widthScale, m_heightScale);

  // Sampling: from the third frame on, the newest finished frame's times.
  ++m_frameCount;
  if (m_frameCount >= 3) {
    auto& timings = engine().Get<engine::FrameTimingManager>();
    timings.CaptureFrameTimings();
    // The vector is public and may have been shortened; the call below writes up to two entries
    // into it.
    if (frameTimings.size() < kNumFrameTimings) frameTimings.resize(kNumFrameTimings);
    const int got = timings.GetLatestTimings(static_cast<int>(kNumFrameTimings), frameTimings.data());
    if (got < static_cast<int>(kNumFrameTimings)) {
      // The previous times stay in place and are shown again.
      engine::Log::InfoF("Skipping frame {}, didn't get enough frame timings.", m_frameCount);
    } else {
      m_gpuFrameTime = frameTimings[0].gpuFrameTime;
      m_cpuFrameTime = frameTimings[0].cpuFrameTime;
      _gpuUnavailable = !frameTimings[0].gpuTimeAvailable;
    }
  }
  const std::string gpu = _gpuUnavailable ? std::string("unavailable") : fmt::format("{:.3f}", m_gpuFrameTime);
  Write(fmt::format("{}ScaleFactor: {:.3f}x{:.3f}\nGPU: {} CPU: {:.3f}", ResolutionLines(), buffers.widthScaleFactor(),
                    buffers.heightScaleFactor(), gpu, m_cpuFrameTime));
}
