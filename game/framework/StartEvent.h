#pragma once
// Raises a wired event once, before its object's first frame: content's way to make a call when a
// scene or a template instance starts (open a panel, select a camera).
#include "engine/content/WiredEvent.h"
#include "engine/core/Component.h"

class StartEvent : public engine::Component {
 public:
  engine::WiredEvent<> onStart;
  void OnStart() { onStart.Invoke(); }
};
