#pragma once
// Listener components that turn the state machine's named events into wired events.
//
// StateEventListener connects only the wired events that have listeners chosen in content, when
// it is enabled: one without them stays unconnected, so listeners code adds to it later are
// never called. StateTransitionListener connects only when its machine already has a runner at
// enabling: one enabled before the manager's start-up (in the same scene load, say) receives
// nothing until it is disabled and enabled again.
#include "engine/content/WiredEvent.h"
#include "engine/core/Component.h"
#include "game/framework/OpaqueWiredEvent.h"
#include "game/framework/StateBehaviour.h"

class StateMachineDescription;
class StateTransition;

class StateEventListener : public engine::Component {
 public:
  State* state = nullptr;
  engine::WiredEvent<> onEnterState;
  engine::WiredEvent<> onExitState;
  engine::WiredEvent<> onUpdateState;
  engine::WiredEvent<> onFixedUpdateState;

  void OnEnable();
  void OnDisable();

  // The handlers of the named events.
  void OnEnterState() { onEnterState.Invoke(); }
  void OnExitState() { onExitState.Invoke(); }
  void OnUpdateState() { onUpdateState.Invoke(); }
  void OnFixedUpdateState() { onFixedUpdateState.Invoke(); }
};

// Raised with the transition taken. Content listeners take no argument (or a fixed one).
using TransitionEvent = OpaqueWiredEvent<StateTransition>;

class StateTransitionListener : public engine::Component {
 public:
  StateMachineDescription* stateMachine = nullptr;
  State* startState = nullptr;
  State* endState = nullptr;
  TransitionEvent onTransition;

  void OnEnable();
  void OnDisable();

  // Raises onTransition when the transition leads from startState to endState (by identity).
  void OnTransitionEvent(const StateTransition& transition);
};
