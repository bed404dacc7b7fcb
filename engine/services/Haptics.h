#pragma once
// Haptic pulses. The game asks for a light impact; a global switch (the player's setting) turns
// every pulse off. Desktop has no motor: it logs and counts; Android implements the same interface.
#include <cstdint>
#include <memory>

namespace engine {

class Engine;

class Haptics {
 public:
  virtual ~Haptics() = default;

  void LightImpact() {
    if (!enabled_) return;
    ++pulses_;
    Pulse();
  }
  // The switch: the settings screen flips it and every pulse respects it.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  // Pulses actually sent (not counting those swallowed by the switch).
  std::uint64_t pulses() const { return pulses_; }

 protected:
  virtual void Pulse() = 0;

 private:
  bool enabled_ = true;
  std::uint64_t pulses_ = 0;
};

// Desktop: nothing to vibrate; every pulse is logged.
class DesktopHaptics : public Haptics {
 public:
  bool logPulses = true;

 protected:
  void Pulse() override;
};

}  // namespace engine
