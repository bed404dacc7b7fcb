#include "game/flow/CooldownTimers.h"

#include "engine/content/TypeRegistry.h"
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

namespace {
template <typename C>
void Cooldown(engine::TypeRegistry& r, const char* name) {
  r.Component<C, CooldownTimer>(name)
      .Field("timeSpend", static_cast<float C::*>(&CooldownTimer::timeSpend))
      .Method("StartCooldown", static_cast<void (C::*)()>(&CooldownTimer::StartCooldown))
      .Method("EndCooldown", static_cast<void (C::*)()>(&CooldownTimer::EndCooldown));
}
}  // namespace

void RegisterCooldownTypes(engine::TypeRegistry& r) {
  r.Component<CooldownTimer>("CooldownTimer").Abstract();
  Cooldown<CooldownLevelManager>(r, "CooldownLevelManager");
  Cooldown<CoolDownEvent>(r, "CoolDownEvent");
}
