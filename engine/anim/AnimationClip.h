#pragma once
// Clips: data assets of keyframed tracks, each animating one property of the animated object or of
// a descendant found by path. In content (assets/anim/*.json):
//
//   {"type": "AnimationClip", "name": "MemberRun", "loop": true, "length": 0.5,
//    "tracks": [
//      {"path": "Body/LegL", "property": "localRotation", "interpolation": "Smooth",
//       "keys": [{"t": 0, "v": [35, 0, 0]}, {"t": 0.25, "v": [-35, 0, 0]}, {"t": 0.5, "v": [35, 0, 0]}]},
//      {"path": "", "property": "active", "keys": [{"t": 0, "v": 1}]}]}
//
// A key's "v" holds one number per channel of the property (a bare number for one channel); "in"
// and "out" give its slopes (value per second) and "interpolation" overrides the track's mode for
// the segment after it. Smooth keys without slopes get Catmull-Rom slopes (flat at the ends).
// "length" (seconds) defaults to the time of the last key.
#include <string>
#include <vector>

#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/KeyframeCurve.h"
#include "engine/core/DataAsset.h"

namespace engine {

struct AnimationTrack {
  std::string path;  // "a/b" below the animated object; "" is the object itself
  const AnimatedProperty* property = nullptr;
  std::vector<KeyframeCurve> channels;  // one per channel of the property

  // Writes the property's channels at `time` into out[0 .. channels).
  void Sample(float time, float* out) const;
  float endTime() const;
};

class AnimationClip : public DataAsset {
 public:
  using DataAsset::DataAsset;

  float length = 0;  // seconds; 0: the time of the last key
  bool loop = false;
  std::vector<AnimationTrack> tracks;

  // The clip's length in seconds.
  float Length() const;
  // Local time of the clip after `elapsed` seconds of play: wrapped when looping, else held at
  // the end.
  float LocalTime(float elapsed) const;

  // A track built in code: `keys` holds, per key, its time followed by one value per channel.
  // Slopes are automatic. Returns false (and logs) for an unknown property or a bad key list.
  bool AddTrack(std::string path, std::string_view property, const std::vector<std::vector<float>>& keys,
                Interpolation interpolation = Interpolation::Smooth);
};

}  // namespace engine
