#pragma once
// The simple animation component: a set of named clips played on the object's tree. Play(name)
// starts a clip from its beginning and stops the other clips of its layer (all clips are on layer
// 0 unless code moves them); a clip that does not loop holds its last pose when it ends. Clips
// advance on scaled time, or on real time with `unscaledTime`.
#include <deque>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/PoseBindings.h"
#include "engine/core/Component.h"

namespace engine {

class ClipPlayer : public Component {
 public:
  std::vector<Ref<AnimationClip>> clips;
  Ref<AnimationClip> defaultClip;  // Play() plays it; it need not be listed in `clips`
  bool playOnEnable = true;        // play the default clip from its start whenever enabled
  bool unscaledTime = false;

  // Plays the default clip from its start (nothing without one).
  void Play();
  // Plays the named clip from its start. An unknown name logs an error and returns false.
  bool Play(const std::string& clipName);
  void Stop();
  void Stop(const std::string& clipName);

  // Length in seconds of the named clip; an unknown name logs an error and gives 0.
  float GetClipLength(const std::string& clipName) const;
  bool IsPlaying(const std::string& clipName) const;
  bool isPlaying() const;
  // Seconds played of the named clip since it started (0 when it never played).
  float GetTime(const std::string& clipName) const;
  void SetLayer(const std::string& clipName, int layer);

  void OnEnable();
  void OnDisable();
  // One frame of play (the animation system calls it).
  void Advance(float deltaTime);

 private:
  friend class AnimationSystem;

  struct ClipState {
    Ref<AnimationClip> clip;
    std::vector<int> trackSlots;
    float time = 0;
    bool playing = false;
    int layer = 0;
  };
  AnimationClip* FindClip(const std::string& clipName, bool logMissing) const;
  int StateOf(AnimationClip& clip);
  void Show(const ClipState& state);

  std::deque<ClipState> states_;  // stays in place when a write (of "active") plays another clip
  PoseBindings bindings_;
  std::vector<float> pose_;
  int animationSlot_ = -1;  // place in the animation system's list
};

}  // namespace engine
