#pragma once
// The animation controller's data: named parameters (bool, trigger, float) with defaults, states
// that each play a clip, and transitions between states on parameter conditions. In content:
//
//   {"type": "AnimatorController", "name": "PanelController",
//    "parameters": [{"name": "Open", "type": "Trigger"}, {"name": "Speed", "type": "Float", "default": 1}],
//    "states": [{"name": "Hidden", "clip": {"asset": "PanelHidden"}}, {"name": "Shown", "clip": ...}],
//    "transitions": [
//      {"from": "Hidden", "to": "Shown", "conditions": [{"parameter": "Open"}], "duration": 0.1},
//      {"from": "Any", "to": "Hidden", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.5}]},
//      {"from": "Shown", "to": "Hidden", "hasExitTime": true, "exitTime": 1}]}
//
// The first state is the initial one. "Any" as `from` means any state (a state may not be called
// that). Condition modes: "True" (a bool is true, a trigger is set; the default), "False" (a bool
// is false), "Greater" and "Less" (a float against `threshold`). A transition needs a condition or
// an exit time; its triggers are consumed when it is taken.
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/DataAsset.h"

namespace engine {

enum class AnimatorParameterType { Bool, Trigger, Float };
const char* AnimatorParameterTypeName(AnimatorParameterType type);

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0;  // bools and triggers: 0 or 1
};

enum class ConditionMode { True, False, Greater, Less };

struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::True;
  float threshold = 0;  // Greater and Less
  int parameterIndex = -1;  // resolved
};

struct AnimatorState {
  std::string name;
  Ref<AnimationClip> clip;  // none: the state holds the rest pose
};

struct AnimatorTransition {
  static constexpr const char* kAnyState = "Any";

  std::string from;  // a state's name, or "Any"
  std::string to;
  std::vector<AnimatorCondition> conditions;
  float duration = 0;        // seconds of cross-fade into the new state
  bool hasExitTime = false;  // wait until the source state has played exitTime of its clip
  float exitTime = 1;        // in lengths of the source state's clip
  bool canTransitionToSelf = false;  // from "Any": may restart the state it is already in
  int fromIndex = -1;        // resolved: -1 any state
  int toIndex = -1;          // resolved
  bool valid = false;        // resolved without problems
};

class AnimatorController : public DataAsset {
 public:
  using DataAsset::DataAsset;

  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;

  // A problem found while resolving: a JSON pointer below the asset and what is wrong.
  struct Problem {
    std::string place;
    std::string message;
  };
  // Resolves the names in transitions and checks the rules above. Call it again after editing
  // the lists in code; animators resolve a controller on first use.
  std::vector<Problem> Resolve();
  // Resolves once, logging any problem under the asset's name.
  void EnsureResolved();

  int FindParameter(std::string_view name) const;
  int FindState(std::string_view name) const;
  // Transitions (indices into `transitions`) from any state, and from each state, in file order.
  const std::vector<int>& anyStateTransitions() const { return fromAny_; }
  const std::vector<int>& transitionsFrom(int state) const { return fromState_[static_cast<size_t>(state)]; }

 private:
  std::vector<int> fromAny_;
  std::vector<std::vector<int>> fromState_;
  bool resolved_ = false;
};

}  // namespace engine
