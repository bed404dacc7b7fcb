#pragma once
// An authored curve: keyframes of (time, value) with in and out tangents (slopes, value per unit
// of time), evaluated by cubic Hermite interpolation between neighbouring keys. Content fills the
// keys; they must be sorted by time. Before the first key the curve holds the first value, after
// the last key the last value; an empty curve reads 0 everywhere.
#include <vector>

namespace engine {

// One key of an authored curve (the animation clips have their own, richer keyframes).
struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at this key
  float outTangent = 0;  // slope leaving it
};

struct Curve {
  std::vector<CurveKey> keys;

  float Evaluate(float time) const;

  // A straight line from (t0, v0) to (t1, v1): both tangents are the line's slope.
  static Curve Line(float t0, float v0, float t1, float v1);
};

}  // namespace engine
