#pragma once
// A diagnostic of the engine's scalable render buffers: "Fire1" steps the render scale down and
// "Fire2" up, within limits, and a text shows the scale, the render size, the factors the
// buffers have and the latest GPU and CPU frame times (milliseconds). Only the camera's 3D image
// changes size, never the screen.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/FrameTimings.h"

namespace engine::ui {
class Text;
}

class DynamicResolution : public engine::Component {
 public:
  static constexpr std::uint32_t kNumFrameTimings = 2;

  engine::Ref<engine::ui::Text> screenText;
  std::vector<engine::FrameTiming> frameTimings = std::vector<engine::FrameTiming>(3);
  float maxResolutionWidthScale = 1;
  float maxResolutionHeightScale = 1;
  float minResolutionWidthScale = 0.5f;
  float minResolutionHeightScale = 0.5f;
  float scaleWidthIncrement = 0.1f;
  float scaleHeightIncrement = 0.1f;

  float widthScale() const { return m_widthScale; }
  float heightScale() const { return m_heightScale; }
  std::uint32_t frameCount() const { return m_frameCount; }
  double gpuFrameTime() const { return m_gpuFrameTime; }
  double cpuFrameTime() const { return m_cpuFrameTime; }
  // The report as last written (also when no text is set).
  const std::string& report() const { return _report; }

  void OnStart();
  void OnUpdate();

 private:
  void Write(std::string text);
  std::string ResolutionLines() const;

  float m_widthScale = 1;
  float m_heightScale = 1;
  std::uint32_t m_frameCount = 0;
  double m_gpuFrameTime = 0;
  double m_cpuFrameTime = 0;
  // The sampled frame's GPU time was not measured (no timer queries): shown as "unavailable".
  bool _gpuUnavailable = false;
  std::string _report;
};
