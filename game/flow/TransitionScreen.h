#pragma once
// The covering transition screen: an overlay that plays a covering clip, lets a change happen
// while the view is covered, plays an uncovering clip and hides again.
//
//   manager->TriggerTransition(inGameState);   // cover, request InGame, uncover
//
// TriggerTransition switches the canvas on, shows the overlay and starts a routine: play the
// covering clip and wait its length (scaled time), do the change (nothing, a callback, an event
// asset raised, or a state requested from `stateMachine`), play the uncovering clip and wait its
// length, hide the overlay. The canvas stays on afterwards; with the overlay hidden it draws
// nothing. A second trigger while one runs starts an independent second sequence, and the first
// to finish hides the overlay.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine::ui {
class Canvas;
}

namespace engine {
class ClipPlayer;
class DataAsset;
class TypeRegistry;
}  // namespace engine

class ScriptableEvent;
class State;
class StateMachineDescription;

// The overlay: a scene object with a clip player holding the two clips.
class TransitionScreen : public engine::Component {
 public:
  std::string inAnimClip;
  std::string outAnimClip;
  engine::Ref<engine::ClipPlayer> anim;

  // Finds the clip player on this object, then hides the overlay.
  void Init();
  // Plays the covering clip; its length in seconds.
  float StartIn();
  // Plays the uncovering clip; its length in seconds.
  float StartOut();

 private:
  float PlayClip(const std::string& clip);
};

class TransitionScreenManager : public engine::Component {
 public:
  StateMachineDescription* stateMachine = nullptr;
  engine::Ref<TransitionScreen> transitionScreen;  // when unset, the first one on this object or below
  engine::Ref<engine::ui::Canvas> canvas;          // the one on this object, taken at creation

  void TriggerTransition();
  // Calls `optionalFunction` (when given) while covered.
  void TriggerTransition(std::function<void()> optionalFunction);
  // Raises `optionalEvent` (when set) while covered.
  void TriggerTransition(ScriptableEvent* optionalEvent);
  // Requests `optionalState` from `stateMachine` while covered.
  void TriggerTransition(State* optionalState);
  // The content form: a State asset is requested, a ScriptableEvent raised, anything else is
  // logged and the overlay only covers and uncovers.
  void TriggerTransitionWith(engine::DataAsset* stateOrEvent);

  void OnCreate();

 private:
  void Begin(std::function<void()> change);
  engine::Routine Sequence(std::function<void()> change);
};

