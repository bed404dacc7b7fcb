#pragma once
// An authored curve of one float channel: keyframes (time, value, in/out slopes) joined by
// constant, linear or smooth (cubic Hermite) segments. Clips hold one curve per channel of each
// animated property. A general type: the tweening library's authored easing curves can use it too.
#include <vector>

namespace engine {

enum class Interpolation {
  Constant,  // hold the key's value until the next key
  Linear,    // straight line to the next key
  Smooth,    // cubic Hermite with the keys' slopes
};

struct Keyframe {
  float time = 0;
  float value = 0;
  float inSlope = 0;   // value per second arriving at the key
  float outSlope = 0;  // value per second leaving the key
  Interpolation interpolation = Interpolation::Smooth;  // of the segment that starts here
};

class KeyframeCurve {
 public:
  KeyframeCurve() = default;
  explicit KeyframeCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {}

  // The value at `time`; before the first key its value, after the last key its value. Keys must
  // be in increasing time order.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  std::vector<Keyframe>& keys() { return keys_; }
  float endTime() const { return keys_.empty() ? 0.f : keys_.back().time; }

  // Catmull-Rom slopes for the keys whose flag in `automatic` is set: the slope through the
  // neighbouring keys, flat at the first and last key (so the ends of a swing rest at their turn).
  void AutoSlopes(const std::vector<bool>& automatic);

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
