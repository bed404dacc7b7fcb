/*
 * Plays clips found by name and keeps a state for each clip used so far, bound on first use and
 * then reused. All states share one set of bindings and one pose buffer. Play and Advance both go
 * through Show, which writes just the slots of that clip, so clips on different layers run side by
 * side. Where two of them animate the same property, the state created later is written later in
 * Advance and wins.
 */
#include "engine/anim/ClipPlayer.h"

#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

void ClipPlayer::OnEnable() {
  engine().Get<AnimationSystem>().Add(*this);
  if (playOnEnable && defaultClip) Play();
}

void ClipPlayer::OnDisable() {
  // Playing flags and times are kept, so with playOnEnable off the clips go on from where they
  // were when the component is enabled again.
  engine().Get<AnimationSystem>().Remove(*this);
}

AnimationClip* ClipPlayer::FindClip(const std::string& clipName, bool logMissing) const {
  // Checked first, so the default clip is found without being listed and wins over a listed clip
  // of the same name.
  if (defaultClip && defaultClip->name() == clipName) return defaultClip.get();
  for (const Ref<AnimationClip>& c : clips)
    if (c && c->name() == clipName) return c.get();
  if (logMissing) Log::ErrorF("ClipPlayer on '{}': no clip named '{}'.", gameObject().name(), clipName);
  return nullptr;
}

int ClipPlayer::StateOf(AnimationClip& clip) {
  // States are matched by clip object, not by name, so two clips that share a name never share a
  // state.
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].clip.get() == &clip) return static_cast<int>(i);
  ClipState state;
  state.clip.Reset(&clip);
  bindings_.Bind(gameObject(), clip, state.trackSlots, "ClipPlayer on '" + gameObject().name() + "'");
  // Binding another clip can add channels; the shared buffer has to cover them before Show samples
  // into it.
  pose_.resize(static_cast<size_t>(bindings_.channelCount()));
  states_.push_back(std::move(state));
  return static_cast<int>(states_.size() - 1);
}

void ClipPlayer::Play() {
  if (defaultClip) Play(defaultClip->name());
}

bool ClipPlayer::Play(const std::string& clipName) {
  AnimationClip* clip = FindClip(clipName, true);
  if (!clip) return false;
  const int index = StateOf(*clip);
  ClipState& state = states_[static_cast<size_t>(index)];
  // Clips on other layers play on. The stopped ones keep their time, and what they last wrote
  // stays on the object unless the new clip animates it.
  for (ClipState& other : states_)
    if (&other != &state && other.layer == state.layer) other.playing = false;
  state.time = 0;
  state.playing = true;
  Show(state);  // the first pose at once, so a restarted clip never shows its old pose
  return true;
}

void ClipPlayer::Stop() {
  // Only the flags change: the object holds its present pose, and no rest values are written back.
  for (ClipState& s : states_) s.playing = false;
}

void ClipPlayer::Stop(const std::string& clipName) {
  for (ClipState& s : states_)
    if (s.clip && s.clip->name() == clipName) s.playing = false;
}

float ClipPlayer::GetClipLength(const std::string& clipName) const {
  const AnimationClip* clip = FindClip(clipName, true);
  return clip ? clip->Length() : 0.f;
}

bool ClipPlayer::IsPlaying(const std::string& clipName) const {
  for (const ClipState& s : states_)
    if (s.playing && s.clip && s.clip->name() == clipName) return true;
  return false;
}

bool ClipPlayer::isPlaying() const {
  for (const ClipState& s : states_)
    if (s.playing) return true;
  return false;
}

float ClipPlayer::GetTime(const std::string& clipName) const {
  for (const ClipState& s : states_)
    if (s.clip && s.clip->name() == clipName) return s.time;
  return 0;
}

void ClipPlayer::SetLayer(const std::string& clipName, int layer) {
  // Creates the state of a clip that has not played yet, so layers can be set up in advance. Clips
  // already playing on that layer are not stopped until the next Play.
  if (AnimationClip* clip = FindClip(clipName, true)) states_[static_cast<size_t>(StateOf(*clip))].layer = layer;
}

void ClipPlayer::Show(const ClipState& state) {
  const AnimationClip& clip = *state.clip;
  bindings_.Sample(clip, state.trackSlots, clip.LocalTime(state.time), pose_.data());
  // Tracks with a negative slot have nothing to write to and are skipped.
  for (int slot : state.trackSlots)
    if (slot >= 0) bindings_.Write(slot, pose_.data());
}

void ClipPlayer::Advance(float deltaTime) {
  // Show may write "active" and so lead to a Play that appends a state. An index with the size
  // read each round copes with that, whereas iterators into the deque would become invalid.
  for (size_t i = 0; i < states_.size(); ++i) {
    ClipState& state = states_[i];
    if (!state.playing || !state.clip) continue;
    state.time += deltaTime;
    const float length = state.clip->Length();
    const bool ended = !state.clip->loop && state.time >= length;
    // Holding the time at the length makes the last pose exact, even if the frame overshoots. A
    // looping clip keeps the remainder instead: 0.6 s in a clip of 0.5 s becomes 0.1 s.
    if (ended) state.time = length;
    else if (state.clip->loop && length > 0 && state.time >= length) state.time = std::fmod(state.time, length);
    Show(state);
    if (ended) state.playing = false;
  }
}

}  // namespace engine
