/*
 * Logs desktop pulses; with logPulses off, LightImpact still counts them.
 */
#include "engine/services/Haptics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void DesktopHaptics::Pulse() {
  if (logPulses) Log::Info("haptic: light impact");
}

}  // namespace engine
