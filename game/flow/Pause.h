#pragma once
// Pausing the run: the pause button, the "Pause" key (P), and the window losing its focus or being
// hidden (on a phone: the app going to the background) pause the game while the machine is in
// `pausableState`; the resume panel's button resumes it.
//
// A pause holds scaled time at 0 through Time::paused, not by writing timeScale: the ads manager
// holds the scale at 0 during an ad and a slow motion lowers it, and neither must undo a pause or
// be undone by a resume. Leaving the pausable state (by any request) or the pause manager going
// away with its scene ends a pause, so time is never left frozen.
//
// Wiring: onPause opens the resume panel, onResume closes it. The panel runs while time stands
// still, so it must not fade (fades count scaled time).
#include "engine/content/WiredEvent.h"
#include "engine/core/Component.h"

class State;
class StateMachineDescription;

class PauseManager : public engine::Component {
 public:
  StateMachineDescription* stateMachine = nullptr;
  State* pausableState = nullptr;  // unset: any state
  bool pauseOnFocusLoss = true;
  engine::WiredEvent<> onPause;
  engine::WiredEvent<> onResume;

  // Nothing happens outside the pausable state or when already paused (or, for Resume, not).
  void Pause();
  void Resume();
  void TogglePause();
  bool paused() const { return _paused; }

  void OnUpdate();
  void OnDisable();

 private:
  bool Pausable() const;
  void Release();

  bool _paused = false;
  bool _wasFocused = true;
};
