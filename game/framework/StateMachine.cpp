// The state machine's description, runner, manager and listener components.
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/framework/DataBank.h"
#include "game/framework/StateMachineRunner.h"

namespace {
// Requests chained from inside state changes, performed one after another before the next is
// refused: a machine whose enter events keep requesting changes would otherwise never settle.
constexpr int kMaxChainedRequests = 64;

// The runner raises this event and StateTransitionListener registers for it, so both must build
// the name here. A machine named "Flow" gives "OnFlowTransition".
std::string TransitionEventName(const std::string& machine) { return "On" + machine + "Transition"; }
std::string StateEventName(const State& s, const char* what) { return "On" + s.name() + what; }

// Counts a change under way for as long as it runs, however it ends: a handler that throws
// aborts the change, and must not leave the runner queueing every later request for ever.
class ChangeScope {
 public:
  // Scopes nest: taking a transition counts 1 while its event runs and 2 during the state change
  // inside it.
  explicit ChangeScope(int& depth) : depth_(depth) { ++depth_; }
  ~ChangeScope() { --depth_; }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

 private:
  int& depth_;
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Description

std::vector<IStateBehaviour*> StateMachineDescription::States() const {
  std::vector<IStateBehaviour*> out;
  auto add = [&out](State* s) {
    // Missing states are skipped and duplicates are found by pointer: Menu to Game and Game to
    // Menu, starting in Menu, give {Menu, Game}.
    if (s && std::find(out.begin(), out.end(), static_cast<IStateBehaviour*>(s)) == out.end()) out.push_back(s);
  };
  for (const StateTransition& t : _stateTransitions) {
    add(t.startState);
    add(t.endState);
  }
  add(_startingState);
  return out;
}

void StateMachineDescription::StartTransition(State* newState) {
  if (_currentRunner) _currentRunner->StartTransition(newState);
}

// ---------------------------------------------------------------------------------------------
// Runner

StateMachineRunner::StateMachineRunner(IStateMachineDescription& desc) : _stateMachineDescription(&desc) {
  for (const StateTransition& t : desc.StateTransitions()) t.Initialize();
  if (IStateBehaviour* start = desc.StartingState()) SetCurrentState(start);
}

void StateMachineRunner::StartTransition(IStateBehaviour* newState) {
  // A nested change would switch states between the outer one's exit and enter calls, so the
  // request waits and its transition is looked up only when PerformQueued gets to it.
  if (_changeDepth > 0) {
    _queued.push_back(newState);
    return;
  }
  for (const StateTransition& t : GetAvailableManualTransitions())
    if (static_cast<IStateBehaviour*>(t.endState) == newState) {
      // The view filters against m_currentState while it is walked, so the walk must end once this
      // call has changed the state.
      SetCurrentState(t);
      return;
    }
}

void StateMachineRunner::Update() {
  if (!m_currentState) return;
  // An update does not count as a change, so a request made from it is performed at once, and the
  // check below then looks at the new state's transitions.
  m_currentState->OnUpdateState(nullptr);
  CheckAutomaticTransition();
}

void StateMachineRunner::FixedUpdate() {
  if (m_currentState) m_currentState->OnFixedUpdate(nullptr);
}

void StateMachineRunner::CheckAutomaticTransition() {
  for (const StateTransition& t : AvailableAutomaticTransitions())
    if (t.ShouldTransition()) {
      SetCurrentState(t);
      return;  // at most one per frame
    }
}

void StateMachineRunner::SetCurrentState(IStateBehaviour* newState) {
  // A transition without an endState ends up here after its event was raised; the current state
  // stays and gets no exit call.
  if (!newState) {
    engine::Log::ErrorF("The State Machine \"{}\" was asked to enter a missing state.", _stateMachineDescription->Name());
    return;
  }
  {
    ChangeScope change(_changeDepth);
    try {
      if (m_currentState) m_currentState->OnExitState(nullptr);
      newState->OnEnterState(nullptr);
    } catch (...) {
      // The change is aborted where the handler threw; the requests it made go with it.
      if (_changeDepth == 1) _queued.clear();
      throw;
    }
    // Keeps eight entries: the ninth change pushes out the first.
    if (_recent.size() == kRecentChanges) _recent.erase(_recent.begin());
    _recent.push_back((m_currentState ? m_currentState->Name() : std::string("(start)")) + " -> " + newState->Name());
    // Assigned last, so the exit and enter handlers still find the old state current, and a throw
    // from either leaves it current.
    m_currentState = newState;
  }
  // Called from the transition overload, this still sees a depth of 1 and leaves the queue to that
  // caller.
  if (_changeDepth == 0) PerformQueued();
}

void StateMachineRunner::SetCurrentState(const StateTransition& transition) {
  {
    ChangeScope change(_changeDepth);
    try {
      // Raised inside the scope, so that requests from its handlers are queued, and before the
      // switch, so that they see the old state as current.
      EventProvider<StateTransition>::Invoke(TransitionEventName(_stateMachineDescription->Name()), transition);
      SetCurrentState(transition.endState);
    } catch (...) {
      // The scope outlives the try block, so 1 means this is the outermost change. A throw from
      // the inner call passes its own handler at depth 2 and has the queue cleared here.
      if (_changeDepth == 1) _queued.clear();
      throw;
    }
  }
  if (_changeDepth == 0) PerformQueued();
}

void StateMachineRunner::PerformQueued() {
  if (_performingQueued) return;  // the outer loop below goes on with what was queued since
  // Resets the flag even when a queued change throws; left set, it would block the queue from then
  // on.
  struct Performing {
    bool& flag;
    explicit Performing(bool& f) : flag(f) { flag = true; }
    ~Performing() { flag = false; }
  } performing(_performingQueued);
  int performed = 0;
  while (!_queued.empty()) {
    // Counts each request taken off the queue, whether or not a transition matches it. After 64,
    // those still waiting are dropped and the state reached so far stays.
    if (++performed > kMaxChainedRequests) {
      engine::Log::ErrorF(
          "The State Machine \"{}\" dropped {} requests: more than {} were made in a row from inside state changes.",
          _stateMachineDescription->Name(), _queued.size(), kMaxChainedRequests);
      _queued.clear();
      break;
    }
    IStateBehaviour* next = _queued.front();
    // Removed before it is performed, because the change may append to the queue or, on a throw,
    // clear it.
    _queued.pop_front();
    // The depth is 0 again, so this performs the request instead of queueing it. The PerformQueued
    // call inside returns at once, so a long chain does not deepen the stack.
    StartTransition(next);
  }
}

// ---------------------------------------------------------------------------------------------
// Manager

void StateMachineManager::OnStart() {
  if (!description) return;
  if (!description->_startingState) {
    engine::Log::Error("The State Machine \"" + description->name() + "\" needs a starting state.");
    return;
  }
  // The constructor enters the starting state, so the description receives a runner that already
  // has a current state. If entering throws, neither the manager nor the description changes its
  // runner.
  _runner = std::make_shared<StateMachineRunner>(*description);
  description->SetRunner(_runner);
}

// ---------------------------------------------------------------------------------------------
// Listeners

void StateEventListener::OnEnable() {
  if (!state) return;
  if (onEnterState.hasPersistentListeners())
    EventProvider<>::RegisterEvent(StateEventName(*state, "Enter"), {this, &StateEventListener::OnEnterState});
  if (onExitState.hasPersistentListeners())
    EventProvider<>::RegisterEvent(StateEventName(*state, "Exit"), {this, &StateEventListener::OnExitState});
  if (onUpdateState.hasPersistentListeners())
    EventProvider<>::RegisterEvent(StateEventName(*state, "Update"), {this, &StateEventListener::OnUpdateState});
  if (onFixedUpdateState.hasPersistentListeners())
    EventProvider<>::RegisterEvent(StateEventName(*state, "FixedUpdate"),
                                   {this, &StateEventListener::OnFixedUpdateState});
}

void StateEventListener::OnDisable() {
  if (!state) return;
  // All four are removed, whichever OnEnable registered. The names are rebuilt from the state's
  // name, which must therefore stay the same while the listener is enabled.
  EventProvider<>::UnregisterEvent(StateEventName(*state, "Enter"), {this, &StateEventListener::OnEnterState});
  EventProvider<>::UnregisterEvent(StateEventName(*state, "Exit"), {this, &StateEventListener::OnExitState});
  EventProvider<>::UnregisterEvent(StateEventName(*state, "Update"), {this, &StateEventListener::OnUpdateState});
  EventProvider<>::UnregisterEvent(StateEventName(*state, "FixedUpdate"),
                                   {this, &StateEventListener::OnFixedUpdateState});
}

void StateTransitionListener::OnEnable() {
  if (!stateMachine || !stateMachine->Runner()) return;
  EventProvider<StateTransition>::RegisterEvent(TransitionEventName(stateMachine->name()),
                                                {this, &StateTransitionListener::OnTransitionEvent});
}

void StateTransitionListener::OnDisable() {
  if (!stateMachine || !stateMachine->Runner()) return;
  EventProvider<StateTransition>::UnregisterEvent(TransitionEventName(stateMachine->name()),
                                                  {this, &StateTransitionListener::OnTransitionEvent});
}

void StateTransitionListener::OnTransitionEvent(const StateTransition& transition) {
  // The event is raised for every transition of the machine, so both ends are compared by pointer
  // to pick out the wanted one.
  if (transition.startState == startState && transition.endState == endState) onTransition.Invoke(transition);
}
