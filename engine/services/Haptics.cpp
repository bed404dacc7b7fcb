#include "engine/services/Haptics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Haptics& Haptics::Of(Engine& engine) {
  if (Haptics* h = engine.Get<Haptics>()) return *h;
  return *engine.Provide<Haptics>(std::make_unique<DesktopHaptics>());
}

void DesktopHaptics::Pulse() {
  if (logPulses) Log::Info("haptic: light impact");
}

}  // namespace engine
