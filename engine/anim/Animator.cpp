/*
 * Runs a controller's state machine and turns its result into a pose. Advance moves the clocks,
 * finishes a running fade or looks for a transition, then samples, blends and writes the pose.
 * EnsureBound stands in front of this: it builds the parameters, slots and pose buffers on first
 * use and again when the controller pointer changes. The state and parameter indices kept here
 * have meaning only against the controller that was bound.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// currentStateName and nextStateName return references, so the empty name has to outlive their
// calls.
const std::string kNoState;
}

void Animator::OnEnable() { engine().Get<AnimationSystem>().Add(*this); }

void Animator::OnDisable() {
  engine().Get<AnimationSystem>().Remove(*this);
}

// ---------------------------------------------------------------------------------------------
// Binding: parameters from their defaults, the initial state, and the slots of every state's clip.

bool Animator::EnsureBound() const {
  auto* self = const_cast<Animator*>(this);  // binding is a cache of the controller and the tree
  // Only the pointer is compared: assigning another controller rebinds at the next call, while
  // edits to the lists of the same one go unnoticed until Rebind().
  if (self->bound_ != controller.get()) self->Bind();
  return bound_ != nullptr;
}

void Animator::Bind() {
  // Has to run while bound_ still tells whether an earlier binding exists. Rebind() clears bound_
  // after restoring by itself, so the rest values are not written back twice.
  bindings_.Clear(/*restore=*/bound_ != nullptr);
  stateSlots_.clear();
  params_.clear();
  current_ = next_ = -1;
  time_ = nextTime_ = fadeElapsed_ = fadeDuration_ = 0;
  bound_ = controller.get();
  if (!bound_) return;
  // Transitions carry names until this call; TakeTransitions and ConditionsHold use the resolved
  // indices without checking them.
  bound_->EnsureResolved();
  for (const AnimatorParameter& p : bound_->parameters) params_.push_back(p.defaultValue);
  const std::string owner = "Animator on '" + gameObject().name() + "'";
  // One entry per state, also for states without a clip, so that a state index can be used here
  // directly.
  stateSlots_.resize(bound_->states.size());
  for (size_t i = 0; i < bound_->states.size(); ++i)
    if (const AnimationClip* clip = bound_->states[i].clip.get())
      bindings_.Bind(gameObject(), *clip, stateSlots_[i], owner);
  // Sized only after every state's clip is bound, because the channel count covers them all. All
  // states thus share one layout, which lets two poses be blended slot by slot.
  pose_.resize(static_cast<size_t>(bindings_.channelCount()));
  fadePose_.resize(pose_.size());
  if (!bound_->states.empty()) current_ = 0;
}

void Animator::Rebind() {
  // Restoring comes before the new binding, so the rest values taken next are the original ones
  // and not a pose in mid-animation.
  bindings_.Clear(/*restore=*/true);
  bound_ = nullptr;
  if (EnsureBound() && current_ >= 0) ApplyPose();
}

// ---------------------------------------------------------------------------------------------
// Parameters

int Animator::Parameter(const std::string& name, AnimatorParameterType type, bool reading) const {
  EnsureBound();
  // Without a controller the index is -1 too, so a value set before one is assigned is logged and
  // not stored.
  const int index = bound_ ? bound_->FindParameter(name) : -1;
  if (index < 0) {
    Log::ErrorF("Parameter '{}' does not exist.", name);
    return -1;
  }
  const AnimatorParameterType actual = bound_->parameters[static_cast<size_t>(index)].type;
  // Reading a trigger as a bool tells whether it is set.
  const bool fits =
      actual == type || (reading && type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger);
  if (!fits) {
    Log::ErrorF("Parameter '{}' is a {}, not a {}.", name, AnimatorParameterTypeName(actual),
                AnimatorParameterTypeName(type));
    return -1;
  }
  return index;
}

void Animator::SetBool(const std::string& name, bool value) {
  if (int i = Parameter(name, AnimatorParameterType::Bool, false); i >= 0) params_[static_cast<size_t>(i)] = value ? 1.f : 0.f;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (int i = Parameter(name, AnimatorParameterType::Float, false); i >= 0) params_[static_cast<size_t>(i)] = value;
}
void Animator::SetTrigger(const std::string& name) {
  // The value stays at 1 over any number of frames until a transition that tests it is taken or
  // ResetTrigger clears it.
  if (int i = Parameter(name, AnimatorParameterType::Trigger, false); i >= 0) params_[static_cast<size_t>(i)] = 1.f;
}
void Animator::ResetTrigger(const std::string& name) {
  if (int i = Parameter(name, AnimatorParameterType::Trigger, false); i >= 0) params_[static_cast<size_t>(i)] = 0.f;
}
bool Animator::GetBool(const std::string& name) const {
  const int i = Parameter(name, AnimatorParameterType::Bool, true);
  return i >= 0 && params_[static_cast<size_t>(i)] != 0.f;
}
float Animator::GetFloat(const std::string& name) const {
  const int i = Parameter(name, AnimatorParameterType::Float, true);
  return i >= 0 ? params_[static_cast<size_t>(i)] : 0.f;
}
bool Animator::HasParameter(const std::string& name) const {
  EnsureBound();
  return bound_ && bound_->FindParameter(name) >= 0;
}

const std::string& Animator::currentStateName() const {
  EnsureBound();
  return current_ >= 0 ? bound_->states[static_cast<size_t>(current_)].name : kNoState;
}
const std::string& Animator::nextStateName() const {
  return next_ >= 0 && bound_ ? bound_->states[static_cast<size_t>(next_)].name : kNoState;
}

// ---------------------------------------------------------------------------------------------
// Evaluation

void Animator::Advance(float deltaTime) {
  if (!EnsureBound() || current_ < 0) return;
  time_ += deltaTime;
  if (next_ >= 0) {
    nextTime_ += deltaTime;
    fadeElapsed_ += deltaTime;
    // The target keeps the time it gathered while fading in, so its clip does not jump back. With
    // a fade of 0.2 s and frames of 0.15 s, the second frame reaches 0.3 and the new state goes on
    // from time_ = 0.3.
    if (fadeElapsed_ >= fadeDuration_) {
      current_ = next_;
      time_ = nextTime_;
      next_ = -1;
    }
  }
  // Also reached in the frame in which a fade ends, so the state just entered can be left at once.
  if (next_ < 0) TakeTransitions();
  ApplyPose();
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // Every condition must hold; an empty list holds, which leaves a transition with just an exit
  // time to the clock. The negated comparisons make a NaN parameter fail both Greater and Less.
  for (const AnimatorCondition& c : t.conditions) {
    const float v = params_[static_cast<size_t>(c.parameterIndex)];
    switch (c.mode) {
      case ConditionMode::True: if (v == 0.f) return false; break;
      case ConditionMode::False: if (v != 0.f) return false; break;
      case ConditionMode::Greater: if (!(v > c.threshold)) return false; break;
      case ConditionMode::Less: if (!(v < c.threshold)) return false; break;
    }
  }
  return true;
}

void Animator::TakeTransitions() {
  const AnimatorController& c = *bound_;
  const AnimationClip* clip = c.states[static_cast<size_t>(current_)].clip.get();
  const float length = clip ? clip->Length() : 0.f;
  // time_ is not wrapped for looping clips: 1.25 s in a clip of 0.5 s gives 2.5, so exit times
  // above 1 count loops. A state without a clip, or with one of zero length, stays at 1 and never
  // passes an exit time above that.
  const float played = length > 0 ? time_ / length : 1.f;  // in lengths of the clip
  auto ready = [&](int index) {
    const AnimatorTransition& t = c.transitions[static_cast<size_t>(index)];
    // Without this test an any-state transition on a lasting condition, such as a true bool, would
    // enter its own target again and again.
    if (t.fromIndex < 0 && t.toIndex == current_ && !t.canTransitionToSelf) return false;
    if (t.hasExitTime && played < t.exitTime) return false;
    return ConditionsHold(t);
  };
  for (int index : c.anyStateTransitions())
    if (ready(index)) return Enter(c.transitions[static_cast<size_t>(index)]);
  for (int index : c.transitionsFrom(current_))
    if (ready(index)) return Enter(c.transitions[static_cast<size_t>(index)]);
}

void Animator::Enter(const AnimatorTransition& t) {
  // Just the triggers this transition tests are cleared; others stay set for later transitions.
  for (const AnimatorCondition& c : t.conditions)
    if (bound_->parameters[static_cast<size_t>(c.parameterIndex)].type == AnimatorParameterType::Trigger)
      params_[static_cast<size_t>(c.parameterIndex)] = 0.f;  // consumed
  // During a fade current_ remains the source state, so currentStateName() and stateTime() keep
  // reporting it until Advance completes the fade. A duration of 0 switches at once and never sets
  // next_, which keeps ApplyPose from dividing by zero.
  if (t.duration > 0) {
    next_ = t.toIndex;
    nextTime_ = 0;
    fadeElapsed_ = 0;
    fadeDuration_ = t.duration;
  } else {
    current_ = t.toIndex;
    time_ = 0;
  }
}

void Animator::SamplePose(int state, float time, std::vector<float>& pose) const {
  // Filling in the rest values first gives each channel a defined value, whichever tracks the clip
  // has. In a fade, a property that only the target animates therefore moves from its rest value
  // to the clip's.
  std::copy(bindings_.rest().begin(), bindings_.rest().end(), pose.begin());
  if (const AnimationClip* clip = bound_->states[static_cast<size_t>(state)].clip.get())
    bindings_.Sample(*clip, stateSlots_[static_cast<size_t>(state)], clip->LocalTime(time), pose.data());
}

void Animator::ApplyPose() {
  SamplePose(current_, time_, pose_);
  if (next_ >= 0) {
    SamplePose(next_, nextTime_, fadePose_);
    // With 0.05 s elapsed of a 0.2 s fade the weight is 0.25. The frame that starts a fade has
    // weight 0 and still shows the source pose.
    const float w = std::clamp(fadeElapsed_ / fadeDuration_, 0.f, 1.f);
    for (const PoseBindings::Slot& s : bindings_.slots())
      s.property->Blend(pose_.data() + s.offset, fadePose_.data() + s.offset, w, pose_.data() + s.offset);
  }
  // Writes the slots of all states' clips, not just the current one's; this is what brings
  // properties the current clip leaves out back to rest.
  for (size_t s = 0; s < bindings_.slots().size(); ++s) bindings_.Write(static_cast<int>(s), pose_.data());
}

}  // namespace engine
