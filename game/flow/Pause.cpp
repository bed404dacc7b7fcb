/*
 * Stops and restarts game time through the clock's paused flag, raising an event for each.
 * OnUpdate drives it from focus, the Pause button and the state machine's current state.
 */
#include "game/flow/Pause.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/framework/StateMachineRunner.h"

bool PauseManager::Pausable() const {
  if (!pausableState) return true;
  StateMachineRunner* runner = stateMachine ? stateMachine->Runner() : nullptr;
  // With a pausableState set, a missing state machine or runner means no pausing.
  return runner && runner->CurrentState() == pausableState;
}

void PauseManager::Pause() {
  if (_paused || !isActiveAndEnabled() || !Pausable()) return;
  _paused = true;
  engine().time().paused = true;
  engine::Log::Info("Game paused");
  onPause.Invoke();
}

void PauseManager::Resume() {
  if (!_paused) return;
  Release();
  engine::Log::Info("Game resumed");
  onResume.Invoke();
}

void PauseManager::TogglePause() { _paused ? Resume() : Pause(); }

void PauseManager::Release() {
  _paused = false;
  engine().time().paused = false;
}

void PauseManager::OnUpdate() {
  const engine::Input& input = engine().input();
  const bool focused = input.focused();
  if (_paused && !Pausable()) return Resume();  // the phase changed under the pause
  // Reacts only to the frame in which focus is lost, so a game resumed while unfocused is not
  // paused again.
  if (pauseOnFocusLoss && _wasFocused && !focused) Pause();
  _wasFocused = focused;
  if (input.GetButtonDown("Pause")) TogglePause();
}

void PauseManager::OnDisable() {
  // Release rather than Resume, so onResume is not raised during shutdown.
  if (_paused) Release();  // the panel goes with the scene; time must not stay frozen
}
