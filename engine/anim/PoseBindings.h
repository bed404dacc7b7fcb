#pragma once
// The properties one animation component drives on its object tree: each (object, property) pair
// once, with a slot of float channels in a flat pose buffer and the value it had when first bound
// (its rest value). Clips bind their tracks to slots here; the components sample into buffers of
// slots and write them out, with no allocation per frame.
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class PoseBindings {
 public:
  struct Slot {
    Ref<Object> target;  // the object or component the property writes to
    const AnimatedProperty* property = nullptr;
    int offset = 0;  // first channel in pose buffers
  };

  // Binds every track of `clip` below `root`, adding slots as needed; out[i] is the slot of track
  // i, or -1 when its path or carrier is missing (logged once here, naming `owner`).
  void Bind(SceneObject& root, const AnimationClip& clip, std::vector<int>& out, std::string_view owner);

  // Writes the rest values back and forgets every slot.
  void Clear(bool restore);

  const std::vector<Slot>& slots() const { return slots_; }
  int channelCount() const { return static_cast<int>(rest_.size()); }
  const std::vector<float>& rest() const { return rest_; }

  // Samples the tracks of `clip` at local time `time` into `pose` (sized channelCount()).
  void Sample(const AnimationClip& clip, const std::vector<int>& trackSlots, float time, float* pose) const;
  // Writes slot `s` of `pose` to its target, if the target still exists.
  void Write(int s, const float* pose) const;

 private:
  std::vector<Slot> slots_;
  std::vector<float> rest_;
};

}  // namespace engine
