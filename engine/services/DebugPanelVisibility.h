#pragma once
// What the in-game debug panel tells the rest of the game: whether it is shown now, and a
// notification each time that changes (the ads manager hides the banner while the panel is up).
// The panel sets it; every engine has one (engine.Get<DebugPanelVisibility>()).
#include "engine/core/Signal.h"

namespace engine {

class DebugPanelVisibility {
 public:
  bool visible() const { return visible_; }
  // Notifies only on a change.
  void SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    changed_.Emit(visible);
  }
  Sink<bool> changed() { return changed_; }

 private:
  bool visible_ = false;
  Signal<bool> changed_;
};

}  // namespace engine
