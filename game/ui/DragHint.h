#pragma once
// The first levels' steering hint: `hint` (a hand sliding left and right, a word) is shown during
// the run of a level whose stored ID is below `untilLevel` until the player drags, then hidden for
// the rest of that run. Wiring: the run's start calls Show, its end Hide.
//
// A drag is the primary pointer held and moved `dragPixels` across the screen from where it went
// down, outside the interface (a press the interface took, the pause button's, does not count).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class DragHint : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> hint;  // hidden at creation
  int untilLevel = 1;                     // shown while "CurrentLevelID" is below this
  float dragPixels = 40;

  void Show();
  void Hide();
  bool showing() const { return _watching; }

  void OnCreate();
  void OnUpdate();

 private:
  bool _watching = false;
  bool _pressed = false;
  engine::Vector2 _pressedAt{0, 0};
};
