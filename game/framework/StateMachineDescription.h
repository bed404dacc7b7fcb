#pragma once
// The authored state machine: its transitions and starting state, in a data asset.
//
// A transition leads from startState to endState and is taken automatically (when one of its
// conditions holds, checked once per frame), on request (StartTransition), or both, as its
// transitionMode says. A transition without conditions is never taken automatically.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "game/framework/StateBehaviour.h"
#include "game/framework/StateConditions.h"

class StateMachineRunner;

enum class TransitionMode : int { Automatic = 0, Manual = 1, AutomaticAndManual = 2 };

class StateTransition {
 public:
  State* startState = nullptr;
  State* endState = nullptr;
  TransitionMode transitionMode = TransitionMode::Automatic;
  // Entries must not be empty.
  std::vector<std::unique_ptr<IStateMachineTransitionCompare>> transitionConditions;

  // True when a condition holds, checked in list order up to the first that does.
  bool ShouldTransition() const {
    for (const auto& c : transitionConditions)
      if (c->Value()) return true;
    return false;
  }
  // Initialises every condition, in list order.
  void Initialize() const {
    for (const auto& c : transitionConditions) c->Initialize();
  }
};

class IStateMachineDescription {
 public:
  virtual ~IStateMachineDescription() = default;
  virtual std::string Name() const = 0;
  virtual std::vector<IStateBehaviour*> States() const = 0;
  virtual const std::vector<StateTransition>& StateTransitions() const = 0;
  virtual IStateBehaviour* StartingState() const = 0;
};

class StateMachineDescription : public engine::DataAsset, public IStateMachineDescription {
 public:
  // All transitions, in authoring order (the order requests and automatic checks walk them in).
  std::vector<StateTransition> _stateTransitions;
  State* _startingState = nullptr;

  std::string Name() const override { return name(); }
  // Every state a transition names, then the starting state, each once, in that order.
  std::vector<IStateBehaviour*> States() const override;
  const std::vector<StateTransition>& StateTransitions() const override { return _stateTransitions; }
  IStateBehaviour* StartingState() const override { return _startingState; }

  // The runner driving this machine: the one the latest manager start-up made. It stays after
  // its manager is gone (requests then still switch states through it, without frame calls).
  StateMachineRunner* Runner() const { return _currentRunner.get(); }
  void SetRunner(std::shared_ptr<StateMachineRunner> runner) { _currentRunner = std::move(runner); }

  // Requests a manual transition of the current runner to `newState`; nothing without a runner.
  // This is how the game changes phase.
  void StartTransition(State* newState);

 private:
  // Run-time only. Shared with the manager that made it, so a request after the manager's end
  // still finds a live runner.
  std::shared_ptr<StateMachineRunner> _currentRunner;
};
