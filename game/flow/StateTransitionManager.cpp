/*
 * Turns requests for a game phase into StartTransition calls on the state machine's description.
 * Phase names are resolved through StateFor, and the requests that resolve end in
 * SetState(State*), the single point that reaches the machine. Positive delays become After
 * routines, which wait and then call the undelayed overload, so the manager and its description
 * are looked up when the wait ends.
 */
#include "game/flow/StateTransitionManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/framework/StateMachineRunner.h"

void StateTransitionManager::SetState(State* newState) {
  StateMachineManager* manager = stateMachineManager.get();
  if (!manager || !manager->description) {
    engine::Log::ErrorF("The StateTransitionManager on \"{}\" has no stateMachineManager with a description.",
                        gameObject().name());
    return;
  }
  manager->description->StartTransition(newState);
}

void StateTransitionManager::SetState(States newState) {
  // A phase whose bank entry is unset gives null just as an unknown value does, so the request
  // ends here without reaching the error log.
  if (State* s = StateFor(newState)) SetState(s);
}

void StateTransitionManager::SetState(State* newState, float delay) {
  if (delay > 0)  // false for not-a-number too
    StartRoutine(After(delay, newState));
  else
    SetState(newState);
}

void StateTransitionManager::SetState(States newState, float delay) {
  if (delay > 0)
    StartRoutine(After(delay, newState));
  else
    SetState(newState);
}

State* StateTransitionManager::StateFor(States phase) const {
  switch (phase) {
    case States::Menu: return statesBank.menuState;
    case States::InGame: return statesBank.inGameState;
    case States::Win: return statesBank.winState;
    case States::Fail: return statesBank.failState;
  }
  // A number cast to States, such as 7, matches no case and arrives here.
  return nullptr;
}

engine::Routine StateTransitionManager::After(float delay, State* newState) {
  co_await engine::WaitSeconds{delay};
  SetState(newState);
}

engine::Routine StateTransitionManager::After(float delay, States newState) {
  co_await engine::WaitSeconds{delay};
  SetState(newState);
}

void StateRequest::Request() {
  StateTransitionManager& manager = StateTransitionManager::Instance();
  // A set state wins over phase, which is then ignored.
  if (state)
    manager.SetState(state, delay);
  else
    manager.SetState(phase, delay);
}

