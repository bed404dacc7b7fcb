#pragma once
// States of the data-driven state machine and the behaviours they hold.
//
// A State (a data asset) passes every call on to its behaviours in list order, with itself as the
// parent. The behaviours:
//   BasicStateBehaviour   raises the named events "On" + state name + "Enter" / "Exit" / "Update" /
//                         "FixedUpdate" (EventProvider<>), which StateEventListener and event
//                         assets of the same name receive
//   EventStateBehaviour   raises its own event assets (each only when set)
//   NestedState           runs another state's behaviours, which raise under that state's name
// States compare by identity: two assets with one name are distinct states but share their events.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "game/framework/ScriptableEvent.h"

class IStateBehaviour {
 public:
  virtual ~IStateBehaviour() = default;
  virtual std::string Name() const = 0;
  virtual void OnEnterState(IStateBehaviour* parentState) = 0;
  virtual void OnExitState(IStateBehaviour* parentState) = 0;
  virtual void OnUpdateState(IStateBehaviour* parentState) = 0;
  virtual void OnFixedUpdate(IStateBehaviour* parentState) = 0;
};

class State : public engine::DataAsset, public IStateBehaviour {
 public:
  // What the state does, in order. Entries must not be empty.
  std::vector<std::unique_ptr<IStateBehaviour>> stateBehaviours;

  std::string Name() const override { return name(); }
  // The parent passed in is ignored: the state is the parent of its behaviours.
  void OnEnterState(IStateBehaviour* parentState) override;
  void OnExitState(IStateBehaviour* parentState) override;
  void OnUpdateState(IStateBehaviour* parentState) override;
  void OnFixedUpdate(IStateBehaviour* parentState) override;
};

class BasicStateBehaviour : public IStateBehaviour {
 public:
  std::string Name() const override { return "BasicStateBehaviour"; }
  void OnEnterState(IStateBehaviour* parentState) override { Raise(parentState, "Enter"); }
  void OnExitState(IStateBehaviour* parentState) override { Raise(parentState, "Exit"); }
  void OnUpdateState(IStateBehaviour* parentState) override { Raise(parentState, "Update"); }
  void OnFixedUpdate(IStateBehaviour* parentState) override { Raise(parentState, "FixedUpdate"); }

 private:
  static void Raise(IStateBehaviour* parentState, std::string_view what);
};

class EventStateBehaviour : public IStateBehaviour {
 public:
  std::string _name;
  ScriptableEvent* onEnter = nullptr;
  ScriptableEvent* onUpdate = nullptr;
  ScriptableEvent* onExit = nullptr;
  ScriptableEvent* onFixedUpdate = nullptr;

  std::string Name() const override { return _name; }
  void OnEnterState(IStateBehaviour*) override { Raise(onEnter); }
  void OnExitState(IStateBehaviour*) override { Raise(onExit); }
  void OnUpdateState(IStateBehaviour*) override { Raise(onUpdate); }
  void OnFixedUpdate(IStateBehaviour*) override { Raise(onFixedUpdate); }

 private:
  static void Raise(ScriptableEvent* e) {
    if (e) e->Invoke();
  }
};

class NestedState : public IStateBehaviour {
 public:
  // Must be set; a state that nests itself, directly or not, is stopped with an error.
  State* state = nullptr;

  std::string Name() const override { return "Nested" + (state ? state->name() : std::string()); }
  void OnEnterState(IStateBehaviour*) override;
  void OnExitState(IStateBehaviour*) override;
  void OnUpdateState(IStateBehaviour*) override;
  void OnFixedUpdate(IStateBehaviour*) override;

 private:
  template <typename Call>
  void Forward(Call call);
};
