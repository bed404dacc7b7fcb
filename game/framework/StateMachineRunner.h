#pragma once
// The data-driven state machine: the runner that holds the current state and takes transitions,
// and the scene component that makes one runner and drives it.
//
//   StateMachineManager* m = object->AddComponent<StateMachineManager>();
//   m->description = gameFlow;                 // a StateMachineDescription asset
//   ...                                         // before its first frame it enters the start
//   gameFlow->StartTransition(inGameState);     // a phase change on request
//
// Every frame the current state is updated, then at most one automatic transition is taken (the
// first in list order whose conditions hold); every physics step the current state gets its
// physics update. Taking a transition from A to B raises, in this order: the named event
// "On" + machine name + "Transition" (EventProvider<StateTransition>), A's exit, B's enter.
//
// Also here, through the includes: states and behaviours, conditions, the description, and the
// listener components (StateListeners.h).
#include <deque>
#include <string>
#include <vector>
#include <memory>
#include <ranges>

#include "engine/core/Component.h"
#include "game/framework/StateBehaviour.h"
#include "game/framework/StateConditions.h"
#include "game/framework/StateListeners.h"
#include "game/framework/StateMachineDescription.h"

class StateMachineRunner {
 public:
  // Initialises every transition and enters the starting state (no transition event, no exit).
  explicit StateMachineRunner(IStateMachineDescription& desc);

  // Takes the first available manual transition (mode Manual or AutomaticAndManual) from the
  // current state to `newState`, by identity and regardless of its conditions; without one,
  // nothing happens. A request made while a change is under way (from the transition event, exit
  // or enter calls it raises) is queued and performed once that change has completed, matched
  // against the state current then; queued requests run in the order they were made.
  void StartTransition(IStateBehaviour* newState);
  // Updates the current state, then takes at most one automatic transition.
  void Update();
  void FixedUpdate();
  // Takes the first available automatic transition (mode Automatic or AutomaticAndManual) whose
  // conditions hold, if any.
  void CheckAutomaticTransition();
  // Leaves the current state and enters `newState`, even when it is the same state. During the
  // exit and enter calls the old state is still current.
  void SetCurrentState(IStateBehaviour* newState);
  // Takes a transition: its named event, then the state change.
  void SetCurrentState(const StateTransition& transition);

  IStateBehaviour* CurrentState() const { return m_currentState; }
  // The last few state changes, oldest first, as "From -> To" (for the developer inspector).
  const std::vector<std::string>& RecentChanges() const { return _recent; }
  static constexpr size_t kRecentChanges = 8;
  const IStateMachineDescription& Description() const { return *_stateMachineDescription; }

  // Views of the description's transitions that start at the current state, filtered afresh (in
  // list order, against the state current then) each time they are walked.
  auto AvailableTransitions() const {
    return std::views::filter(_stateMachineDescription->StateTransitions(), StartsAtCurrent{this});
  }
  auto AvailableAutomaticTransitions() const {
    return AvailableTransitions() | std::views::filter(ModeIsNot{TransitionMode::Manual});
  }
  auto GetAvailableManualTransitions() const {
    return AvailableTransitions() | std::views::filter(ModeIsNot{TransitionMode::Automatic});
  }

 private:
  std::vector<std::string> _recent;
  struct StartsAtCurrent {
    const StateMachineRunner* runner;
    bool operator()(const StateTransition& t) const {
      return static_cast<IStateBehaviour*>(t.startState) == runner->m_currentState;
    }
  };
  struct ModeIsNot {
    TransitionMode mode;
    bool operator()(const StateTransition& t) const { return t.transitionMode != mode; }
  };
  void PerformQueued();

  IStateMachineDescription* _stateMachineDescription;
  IStateBehaviour* m_currentState = nullptr;
  int _changeDepth = 0;                   // > 0 while a change is under way
  bool _performingQueued = false;
  std::deque<IStateBehaviour*> _queued;  // requests made during a change
};

class StateMachineManager : public engine::Component {
 public:
  // The machine to run; without one the manager stays idle.
  StateMachineDescription* description = nullptr;

  StateMachineRunner* Runner() const { return _runner.get(); }

  // Start-up, once before the first frame: makes the runner (entering the starting state) and
  // hands it to the description. A description without a starting state is logged and left idle.
  void OnStart();
  void OnUpdate() {
    if (_runner) _runner->Update();
  }
  void OnFixedUpdate() {
    if (_runner) _runner->FixedUpdate();
  }

 private:
  std::shared_ptr<StateMachineRunner> _runner;
};
