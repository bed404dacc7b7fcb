#pragma once
// Two real-time counters, identical but for their names: StartCooldown resets timeSpend and adds
// every frame's unscaled duration to it (the first addition at once, inside the call) until
// EndCooldown. They keep counting while the time scale is 0.
//
// A second StartCooldown without EndCooldown resets the counter but leaves the first routine
// running, so the counter grows by two frame durations per frame until EndCooldown stops both.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class TypeRegistry;
}

class CooldownTimer : public engine::Component {
 public:
  float timeSpend = 0;  // unscaled seconds since the last StartCooldown

  void StartCooldown();
  // Stops every routine of the component; the counter keeps its value.
  void EndCooldown();

 private:
  engine::Routine Count();
};

class CooldownLevelManager : public CooldownTimer {};
class CoolDownEvent : public CooldownTimer {};

