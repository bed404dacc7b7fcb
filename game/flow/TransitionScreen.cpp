/*
 * Runs a change behind a covering animation. The TriggerTransition overloads wrap a callback, an
 * event or a state request into one function and pass it to Begin, which shows the overlay and
 * starts Sequence. Sequence then times the change by the clip lengths that TransitionScreen
 * returns. OnCreate has to run first, because it finds the canvas and the overlay and hides both.
 */
#include "game/flow/TransitionScreen.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "game/framework/ScriptableEvent.h"
#include "game/framework/StateMachineRunner.h"

// ---------------------------------------------------------------------------------------------
// TransitionScreen

void TransitionScreen::Init() {
  // The player is looked up before the object is switched off, and PlayClip later relies on this
  // stored reference.
  anim.Reset(gameObject().GetComponent<engine::ClipPlayer>());
  gameObject().SetActive(false);
}

float TransitionScreen::StartIn() { return PlayClip(inAnimClip); }
float TransitionScreen::StartOut() { return PlayClip(outAnimClip); }

float TransitionScreen::PlayClip(const std::string& clip) {
  engine::ClipPlayer* player = anim.get();
  if (!player) {
    engine::Log::ErrorF("The TransitionScreen on \"{}\" has no clip player.", gameObject().name());
    // A length of 0 lets Sequence carry on, so the change still happens without an animation.
    return 0;
  }
  player->Play(clip);  // an unknown clip is logged by the player and lasts 0 s
  return player->GetClipLength(clip);
}

// ---------------------------------------------------------------------------------------------
// TransitionScreenManager

void TransitionScreenManager::OnCreate() {
  canvas.Reset(gameObject().GetComponent<engine::ui::Canvas>());
  if (canvas) canvas->SetEnabled(false);
  if (!transitionScreen) transitionScreen.Reset(gameObject().GetComponentInChildren<TransitionScreen>());
  if (transitionScreen)
    transitionScreen->Init();
  else
    engine::Log::ErrorF("The TransitionScreenManager on \"{}\" finds no TransitionScreen.", gameObject().name());
}

void TransitionScreenManager::TriggerTransition() { Begin(nullptr); }

void TransitionScreenManager::TriggerTransition(std::function<void()> optionalFunction) {
  Begin(std::move(optionalFunction));
}

void TransitionScreenManager::TriggerTransition(ScriptableEvent* optionalEvent) {
  // The closure runs only after the covering clip, so it holds a Ref and tests it again then
  // instead of keeping the bare pointer.
  engine::Ref<ScriptableEvent> event(optionalEvent);
  Begin([event] {
    if (ScriptableEvent* e = event.get()) e->Invoke();
  });
}

void TransitionScreenManager::TriggerTransition(State* optionalState) {
  Begin([this, optionalState] {
    if (stateMachine) stateMachine->StartTransition(optionalState);
  });
}

void TransitionScreenManager::TriggerTransitionWith(engine::DataAsset* stateOrEvent) {
  // A null argument fails both casts and skips the log, so it covers and uncovers with no change.
  if (auto* state = dynamic_cast<State*>(stateOrEvent)) return TriggerTransition(state);
  if (auto* event = dynamic_cast<ScriptableEvent*>(stateOrEvent)) return TriggerTransition(event);
  if (stateOrEvent)
    engine::Log::ErrorF("TriggerTransition on \"{}\" takes a State or a ScriptableEvent; \"{}\" is neither.",
                        gameObject().name(), stateOrEvent->name());
  TriggerTransition();
}

void TransitionScreenManager::Begin(std::function<void()> change) {
  if (canvas) canvas->SetEnabled(true);
  TransitionScreen* screen = transitionScreen.get();
  // Only Sequence calls the change, so returning here drops it as well.
  if (!screen) {
    engine::Log::ErrorF("The TransitionScreenManager on \"{}\" has no TransitionScreen.", gameObject().name());
    return;
  }
  // Init and the end of each sequence leave the overlay inactive, so every run has to switch it on
  // again.
  screen->gameObject().SetActive(true);
  StartRoutine(Sequence(std::move(change)));
}

engine::Routine TransitionScreenManager::Sequence(std::function<void()> change) {
  // The overlay reference is tested anew after each wait. If it is empty the clip counts as 0 s,
  // and the change still runs. With clips of 0.5 s and 0.4 s, the change comes after about 0.5 s
  // and the overlay hides after about 0.9 s.
  float t = transitionScreen ? transitionScreen->StartIn() : 0.f;
  co_await engine::WaitSeconds{t};
  if (change) change();
  t = transitionScreen ? transitionScreen->StartOut() : 0.f;
  co_await engine::WaitSeconds{t};
  if (transitionScreen) transitionScreen->gameObject().SetActive(false);
}

