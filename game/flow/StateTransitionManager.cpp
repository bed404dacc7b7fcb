#include "game/flow/StateTransitionManager.h"

#include "engine/content/TypeRegistry.h"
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
  if (state)
    manager.SetState(state, delay);
  else
    manager.SetState(phase, delay);
}

void RegisterStateTransitionTypes(engine::TypeRegistry& r) {
  using States = StateTransitionManager::States;
  r.Enum<States>("States",
                 {{"Menu", States::Menu}, {"InGame", States::InGame}, {"Win", States::Win}, {"Fail", States::Fail}});
  r.Struct<StatesBank>("StatesBank")
      .Field("menuState", &StatesBank::menuState)
      .Field("inGameState", &StatesBank::inGameState)
      .Field("winState", &StatesBank::winState)
      .Field("failState", &StatesBank::failState);
  r.Component<StateTransitionManager>("StateTransitionManager")
      .Field("stateMachineManager", &StateTransitionManager::stateMachineManager)
      .Field("statesBank", &StateTransitionManager::statesBank)
      .Method("SetState", static_cast<void (StateTransitionManager::*)(State*)>(&StateTransitionManager::SetState))
      .Method("SetState", static_cast<void (StateTransitionManager::*)(States)>(&StateTransitionManager::SetState));
  r.Component<StateRequest>("StateRequest")
      .Field("state", &StateRequest::state)
      .Field("phase", &StateRequest::phase)
      .Field("delay", &StateRequest::delay)
      .Method("Request", &StateRequest::Request);
}
