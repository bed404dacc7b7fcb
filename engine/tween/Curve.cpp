/*
 * Finds the pair of keys around a time by binary search and blends their values and tangents with
 * the cubic Hermite polynomials.
 */
#include "engine/tween/Curve.h"

#include <algorithm>

namespace engine {

float Curve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key strictly after `time`; the segment starts at the one before it.
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const CurveKey& k) { return t < k.time; });
  const CurveKey& k0 = *(next - 1);
  const CurveKey& k1 = *next;
  const float span = k1.time - k0.time;
  if (span <= 0) return k1.value;
  const float u = (time - k0.time) / span;
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1;
  const float h10 = u3 - 2 * u2 + u;
  const float h01 = -2 * u3 + 3 * u2;
  const float h11 = u3 - u2;
  // Tangents are slopes per unit of time while u runs from 0 to 1, so each is scaled by the span.
  return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

Curve Curve::Line(float t0, float v0, float t1, float v1) {
  // Two keys at the same time get slope 0 here instead of a division by zero.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
  return Curve{{{t0, v0, slope, slope}, {t1, v1, slope, slope}}};
}

}  // namespace engine
