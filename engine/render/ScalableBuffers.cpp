/*
 * Clamps and stores the requested scale factors, and turns a factor into a pixel size.
 */
#include "engine/render/ScalableBuffers.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ScalableBufferManager::ResizeBuffers(float widthScale, float heightScale) {
  widthScale_ = std::clamp(widthScale, kMinScale, 1.f);
  heightScale_ = std::clamp(heightScale, kMinScale, 1.f);
  ++resizeRequests_;
}

int ScalableBufferManager::ScaledSize(float factor, int size) {
  // Rounds up: 0.5 of 1079 is 539.5, giving 540.
  return std::max(1, static_cast<int>(std::ceil(factor * static_cast<float>(size))));
}

}  // namespace engine
