#pragma once
// Opens and closes the debug panel from content: a button's wired event calls Show, Hide or
// Toggle on this component (the settings screen's debug-console button does).
#include "engine/core/Component.h"

namespace engine {

class DebugPanelControl : public Component {
 public:
  void Show();
  void Hide();
  void Toggle();
};

}  // namespace engine
