#pragma once
// The animation controller component: runs an AnimatorController's state machine on its object's
// tree. Every frame (while enabled on an active object) it advances the current state's clip, takes
// at most one transition whose conditions hold (any-state transitions first, then the current
// state's, each in file order), and writes the pose. Properties that some clip of the controller
// animates but the current state does not return to their rest values (their values when the
// controller was bound); nothing else is touched. During a cross-fade no other transition is
// taken; a transition set up meanwhile waits for the fade to end.
//
// Parameters set while disabled are kept; a disabled controller evaluates nothing. Rebind() goes
// back to the initial state with every parameter at its default.
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/PoseBindings.h"
#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
 public:
  Ref<AnimatorController> controller;
  bool unscaledTime = false;

  // Parameters. An unknown name or a parameter of another type logs one error and changes nothing.
  void SetBool(const std::string& name, bool value);
  void SetFloat(const std::string& name, float value);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetBool(const std::string& name) const;  // bools, and whether a trigger is set
  float GetFloat(const std::string& name) const;
  bool HasParameter(const std::string& name) const;

  // Back to the initial state with default parameters; the rest pose is written back and the
  // object tree bound afresh (parts added since are found).
  void Rebind();

  // The current state ("" without a controller or states), the one being faded into, and time.
  const std::string& currentStateName() const;
  bool IsInState(const std::string& name) const { return currentStateName() == name; }
  bool isInTransition() const { return next_ >= 0; }
  const std::string& nextStateName() const;
  float stateTime() const { return time_; }  // seconds in the current state

  void OnEnable();
  void OnDisable();
  // One frame of evaluation (the animation system calls it).
  void Advance(float deltaTime);

 private:
  friend class AnimationSystem;

  bool EnsureBound() const;
  void Bind();
  int Parameter(const std::string& name, AnimatorParameterType type, bool reading) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void TakeTransitions();
  void Enter(const AnimatorTransition& t);
  void SamplePose(int state, float time, std::vector<float>& pose) const;
  void ApplyPose();

  AnimatorController* bound_ = nullptr;
  std::vector<float> params_;
  std::vector<std::vector<int>> stateSlots_;  // per state: the slot of each track of its clip
  PoseBindings bindings_;
  std::vector<float> pose_;
  std::vector<float> fadePose_;
  int current_ = -1;
  int next_ = -1;
  float time_ = 0;
  float nextTime_ = 0;
  float fadeElapsed_ = 0;
  float fadeDuration_ = 0;
  int animationSlot_ = -1;  // place in the animation system's list
};

}  // namespace engine
