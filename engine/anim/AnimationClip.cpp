/*
 * Evaluates clips over time and builds tracks from code. LocalTime maps elapsed time into the
 * clip's range, and AnimationTrack::Sample evaluates one curve per channel at a given time.
 * AddTrack looks the property up, splits each key row across the curves and appends the track only
 * if the whole input is valid.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void AnimationTrack::Sample(float time, float* out) const {
  for (size_t c = 0; c < channels.size(); ++c) out[c] = channels[c].Evaluate(time);
}

float AnimationTrack::endTime() const {
  float end = 0;
  for (const KeyframeCurve& c : channels) end = std::max(end, c.endTime());
  return end;
}

// A positive `length` wins, even when it is shorter than the keys; otherwise the track that ends
// last decides, and a clip without tracks has length 0.
float AnimationClip::Length() const {
  if (length > 0) return length;
  float end = 0;
  for (const AnimationTrack& t : tracks) end = std::max(end, t.endTime());
  return end;
}

float AnimationClip::LocalTime(float elapsed) const {
  const float len = Length();
  if (len <= 0) return 0;
  if (!loop) return std::clamp(elapsed, 0.f, len);
  const float t = std::fmod(elapsed, len);
  // fmod keeps the sign of the dividend: with length 2, elapsed 5 gives 1, while -0.5 gives -0.5
  // and is shifted to 1.5.
  return t < 0 ? t + len : t;
}

bool AnimationClip::AddTrack(std::string path, std::string_view property, const std::vector<std::vector<float>>& keys,
                             Interpolation interpolation) {
  // The engine's registry knows every module's properties; a clip outside an engine, the built-ins.
  const AnimatedProperties* properties =
      engine() && engine()->Has<TypeRegistry>() ? engine()->Get<TypeRegistry>().FindTable<AnimatedProperties>() : nullptr;
  const AnimatedProperty* prop = (properties ? *properties : AnimatedProperties::BuiltIn()).Find(property);
  if (!prop) {
    Log::ErrorF("AnimationClip '{}': no animated property named '{}'.", name(), property);
    return false;
  }
  AnimationTrack track;
  track.path = std::move(path);
  track.property = prop;
  track.channels.resize(static_cast<size_t>(prop->channels));
  for (size_t k = 0; k < keys.size(); ++k) {
    const auto& key = keys[k];
    // Each row is the time followed by one value per channel, so localPosition needs 4 numbers.
    // The size is tested first because the time comparison reads key[0].
    if (key.size() != static_cast<size_t>(prop->channels) + 1 || (k > 0 && key[0] <= keys[k - 1][0])) {
      Log::ErrorF("AnimationClip '{}': key {} of '{}' needs a later time and {} values.", name(), k, property,
                  prop->channels);
      return false;
    }
    for (int c = 0; c < prop->channels; ++c) {
      Keyframe kf;
      kf.time = key[0];
      kf.value = key[static_cast<size_t>(c) + 1];
      kf.interpolation = interpolation;
      track.channels[static_cast<size_t>(c)].keys().push_back(kf);
    }
  }
  for (KeyframeCurve& curve : track.channels) curve.AutoSlopes(std::vector<bool>(curve.keys().size(), true));
  tracks.push_back(std::move(track));
  return true;
}

}  // namespace engine
