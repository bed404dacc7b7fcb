// Every debug type content can name.
#include "engine/debug/DebugTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/debug/DebugPanel.h"
#include "engine/debug/DebugPanelControl.h"

namespace engine {

// The panel is looked up in the engine on each call, so the component stores no pointer to it.
void DebugPanelControl::Show() { engine().Get<DebugPanel>().Show(); }
void DebugPanelControl::Hide() { engine().Get<DebugPanel>().Hide(); }
void DebugPanelControl::Toggle() { engine().Get<DebugPanel>().Toggle(); }

void RegisterDebugTypes(TypeRegistry& r) {
  // The strings are the names content calls, so renaming a C++ method must leave them unchanged.
  r.Component<DebugPanelControl>("DebugPanelControl")
      .Method("Show", &DebugPanelControl::Show)
      .Method("Hide", &DebugPanelControl::Hide)
      .Method("Toggle", &DebugPanelControl::Toggle);
}

}  // namespace engine
