/*
 * Counts unscaled time in an endless routine that adds one frame's duration, waits a frame and
 * repeats.
 */
#include "game/flow/CooldownTimers.h"

#include "engine/core/Engine.h"

void CooldownTimer::StartCooldown() {
  timeSpend = 0;
  StartRoutine(Count());
}

void CooldownTimer::EndCooldown() { StopAllRoutines(); }

engine::Routine CooldownTimer::Count() {
  for (;;) {
    timeSpend += engine().time().unscaledDeltaTime;
    co_await engine::NextFrame{};
  }
}
