#pragma once
// The one place the game asks for a phase change: by naming the phase (States) or by passing the
// phase's State asset, at once or after a delay of scaled game time.
//
//   StateTransitionManager::Instance().SetState(StateTransitionManager::States::InGame);
//   StateTransitionManager::Instance().SetState(StateTransitionManager::States::Fail, 1.5f);
//
// A request goes to the machine's StartTransition: it is honoured only when the current state has
// a manual transition to the requested one, and otherwise dropped without a message. Delayed
// requests are routines of this component: they never cancel each other, each is judged against
// the state current when its wait ends, and they are dropped with the component's object.
//
// Content calls SetState with a State asset or a States name; content operations take one
// argument, so a delayed request from content goes through a StateRequest component.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/framework/Singleton.h"

class State;
class StateMachineManager;

// The four phase states.
struct StatesBank {
  State* menuState = nullptr;
  State* inGameState = nullptr;
  State* winState = nullptr;
  State* failState = nullptr;
};

class StateTransitionManager : public Singleton<StateTransitionManager> {
 public:
  enum class States : int { Menu = 0, InGame = 1, Win = 2, Fail = 3 };

  // Both must be set (the game scene sets them).
  engine::Ref<StateMachineManager> stateMachineManager;
  StatesBank statesBank;

  void SetState(State* newState);
  // After `delay` seconds of scaled game time; a delay of 0, below 0 or not a number is at once.
  void SetState(State* newState, float delay);
  // The phase's state from statesBank; a value outside the four does nothing.
  void SetState(States newState);
  // The phase is looked up in statesBank when the wait ends.
  void SetState(States newState, float delay);

  // The phase's state in statesBank; null for a value outside the four.
  State* StateFor(States phase) const;

 private:
  engine::Routine After(float delay, State* newState);
  engine::Routine After(float delay, States newState);
};

// A phase request written in content: wire an event to Request() to ask the StateTransitionManager
// for `state` (or, when it is not set, for `phase`) after `delay` seconds.
class StateRequest : public engine::Component {
 public:
  State* state = nullptr;
  StateTransitionManager::States phase = StateTransitionManager::States::Menu;
  float delay = 0;

  void Request();
};

namespace engine {
class TypeRegistry;
}
