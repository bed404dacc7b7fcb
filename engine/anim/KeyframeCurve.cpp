/*
 * Evaluates one channel at a given time by finding the two keys around it and applying the first
 * key's mode. Times before the first key or after the last hold that key's value, and an empty
 * curve gives 0. Keys must be sorted by time, as the search is binary.
 */
#include "engine/anim/KeyframeCurve.h"

#include <algorithm>

namespace engine {

float KeyframeCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The segment [a, b] with a.time <= time < b.time.
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  const float s = (time - a.time) / span;
  switch (a.interpolation) {
    case Interpolation::Constant:
      return a.value;
    case Interpolation::Linear:
      return a.value + (b.value - a.value) * s;
    case Interpolation::Smooth: {
      // Cubic Hermite weights; slopes are per second, so they are scaled by the span. From 0 to 10
      // with flat slopes, s = 0.25 gives h01 = 0.15625 and a value of 1.5625.
      const float s2 = s * s, s3 = s2 * s;
      const float h00 = 2 * s3 - 3 * s2 + 1;
      const float h10 = s3 - 2 * s2 + s;
      const float h01 = -2 * s3 + 3 * s2;
      const float h11 = s3 - s2;
      return h00 * a.value + h10 * span * a.outSlope + h01 * b.value + h11 * span * b.inSlope;
    }
  }
  return a.value;
}

void KeyframeCurve::AutoSlopes(const std::vector<bool>& automatic) {
  const size_t n = keys_.size();
  for (size_t i = 0; i < n && i < automatic.size(); ++i) {
    if (!automatic[i]) continue;
    float slope = 0;
    if (i > 0 && i + 1 < n) {
      // Keys at 0, 1 and 2 s with values 0, 3 and 4 give the middle one a slope of 4 / 2 = 2.
      const float span = keys_[i + 1].time - keys_[i - 1].time;
      if (span > 0) slope = (keys_[i + 1].value - keys_[i - 1].value) / span;
    }
    keys_[i].inSlope = keys_[i].outSlope = slope;
  }
}

}  // namespace engine
