/*
 * Turns the tracks of a clip into slots of a flat float buffer, so that the work of each frame is
 * plain indexing. Bind resolves paths and records the current value of a new property; Sample then
 * evaluates curves into the caller's buffer, and Write copies one slot from such a buffer to its
 * target. Slot offsets fit both pose buffers and rest_, so a later Bind may need larger pose
 * buffers, and Clear makes earlier slot lists invalid.
 */
#include "engine/anim/PoseBindings.h"

#include "engine/core/Log.h"

namespace engine {

void PoseBindings::Bind(SceneObject& root, const AnimationClip& clip, std::vector<int>& out, std::string_view owner) {
  // A track skipped by a continue below keeps its -1, which Sample passes over.
  out.assign(clip.tracks.size(), -1);
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimationTrack& track = clip.tracks[i];
    if (!track.property || track.channels.size() != static_cast<size_t>(track.property->channels)) {
      Log::ErrorF("{}: clip '{}' has a track of '{}' without a curve per channel.", owner, clip.name(),
                  track.property ? track.property->name : std::string("nothing"));
      continue;
    }
    SceneObject* object = root.FindChild(track.path);
    if (!object) {
      Log::ErrorF("{}: clip '{}' animates '{}', which is not below '{}'.", owner, clip.name(), track.path,
                  root.name());
      continue;
    }
    Object* target = track.property->resolve(*object);
    if (!target) {
      Log::ErrorF("{}: clip '{}' animates '{}' of '{}', which needs {}.", owner, clip.name(), track.property->name,
                  track.path.empty() ? root.name() : track.path, track.property->carrier);
      continue;
    }
    // Clips driving the same property of the same target share a slot, so its rest value stays the
    // one read at the first Bind.
    int found = -1;
    for (size_t s = 0; s < slots_.size(); ++s)
      if (slots_[s].target.get() == target && slots_[s].property == track.property) found = static_cast<int>(s);
    if (found < 0) {
      found = static_cast<int>(slots_.size());
      Slot slot;
      slot.target.Reset(target);
      slot.property = track.property;
      // The offset is taken before rest_ grows: with 3 channels stored, a 2-channel property gets
      // offset 3 and rest_ becomes 5 long.
      slot.offset = static_cast<int>(rest_.size());
      rest_.resize(rest_.size() + static_cast<size_t>(track.property->channels));
      track.property->get(*target, rest_.data() + slot.offset);
      slots_.push_back(std::move(slot));
    }
    out[i] = found;
  }
}

void PoseBindings::Clear(bool restore) {
  // Has to come before the clearing, since Write looks up the slots.
  if (restore)
    for (size_t s = 0; s < slots_.size(); ++s) Write(static_cast<int>(s), rest_.data());
  slots_.clear();
  rest_.clear();
}

void PoseBindings::Sample(const AnimationClip& clip, const std::vector<int>& trackSlots, float time,
                          float* pose) const {
  const size_t n = std::min(trackSlots.size(), clip.tracks.size());
  for (size_t i = 0; i < n; ++i) {
    const int s = trackSlots[i];
    if (s >= 0) clip.tracks[i].Sample(time, pose + slots_[static_cast<size_t>(s)].offset);
  }
}

void PoseBindings::Write(int s, const float* pose) const {
  const Slot& slot = slots_[static_cast<size_t>(s)];
  if (Object* target = slot.target.get()) slot.property->set(*target, pose + slot.offset);
}

}  // namespace engine
