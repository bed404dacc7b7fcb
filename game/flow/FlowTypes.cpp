/*
 * Describes the flow types to the type registry, so that content can reach their fields and
 * methods by name. RegisterFlowTypes goes through state transitions, the transition screen,
 * pausing and the cooldown timers, pairing each name with a member pointer. The Cooldown template
 * does this for the timer kinds, which differ only in their type.
 */
#include "game/flow/FlowTypes.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/content/TypeRegistry.h"
#include "game/flow/CooldownTimers.h"
#include "game/flow/Pause.h"
#include "game/flow/StateTransitionManager.h"
#include "game/flow/TransitionScreen.h"
#include "game/framework/StateMachineRunner.h"

namespace {

// A cooldown timer kind: the base's field and operations on the derived type.
template <typename C>
void Cooldown(engine::TypeRegistry& r, const char* name) {
  // The members belong to CooldownTimer, so their pointers have base-class types; the casts turn
  // them into pointers to members of C, the type being registered. The conversion from base to
  // derived is well defined because C inherits them.
  r.Component<C, CooldownTimer>(name)
      .Field("timeSpend", static_cast<float C::*>(&CooldownTimer::timeSpend))
      .Method("StartCooldown", static_cast<void (C::*)()>(&CooldownTimer::StartCooldown))
      .Method("EndCooldown", static_cast<void (C::*)()>(&CooldownTimer::EndCooldown));
}
}  // namespace

// The compiler checks the member pointers but not the strings: renaming a member in C++ leaves its
// registered name as it was, and a misspelt name still builds.
void RegisterFlowTypes(engine::TypeRegistry& r) {
  // State transitions
  using States = StateTransitionManager::States;
  // An enumerator added to States is not picked up by itself; it needs its own name and value pair
  // here.
  r.Enum<States>("States",
                 {{"Menu", States::Menu}, {"InGame", States::InGame}, {"Win", States::Win}, {"Fail", States::Fail}});
  r.Struct<StatesBank>("StatesBank")
      .Field("menuState", &StatesBank::menuState)
      .Field("inGameState", &StatesBank::inGameState)
      .Field("winState", &StatesBank::winState)
      .Field("failState", &StatesBank::failState);
  // SetState is registered twice under one name, once for a State pointer and once for a States
  // value. Each cast picks its overload, as the bare method name would be ambiguous.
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

  // Transition screen
  r.Component<TransitionScreen>("TransitionScreen")
      .Field("inAnimClip", &TransitionScreen::inAnimClip)
      .Field("outAnimClip", &TransitionScreen::outAnimClip)
      .Field("anim", &TransitionScreen::anim)
      .Method("Init", &TransitionScreen::Init)
      .Method("StartIn", &TransitionScreen::StartIn)
      .Method("StartOut", &TransitionScreen::StartOut);
  // TriggerTransitionWith is registered as a second TriggerTransition, so its C++ name is not one
  // that content can use.
  r.Component<TransitionScreenManager>("TransitionScreenManager")
      .Field("stateMachine", &TransitionScreenManager::stateMachine)
      .Field("transitionScreen", &TransitionScreenManager::transitionScreen)
      .Method("TriggerTransition", static_cast<void (TransitionScreenManager::*)()>(
                                       &TransitionScreenManager::TriggerTransition))
      .Method("TriggerTransition", &TransitionScreenManager::TriggerTransitionWith);

  // Pausing
  r.Component<PauseManager>("PauseManager")
      .Field("stateMachine", &PauseManager::stateMachine)
      .Field("pausableState", &PauseManager::pausableState)
      .Field("pauseOnFocusLoss", &PauseManager::pauseOnFocusLoss)
      .Field("onPause", &PauseManager::onPause)
      .Field("onResume", &PauseManager::onResume)
      .Method("Pause", &PauseManager::Pause)
      .Method("Resume", &PauseManager::Resume)
      .Method("TogglePause", &PauseManager::TogglePause)
      .Live("paused", [](const PauseManager& p) { return p.paused(); });

  // Cooldown timers
  r.Component<CooldownTimer>("CooldownTimer").Abstract();
  // Each kind is registered as a type of its own with CooldownTimer as its base, so a further kind
  // needs a subclass and one more line here.
  Cooldown<CooldownLevelManager>(r, "CooldownLevelManager");
  Cooldown<CoolDownEvent>(r, "CoolDownEvent");
}
