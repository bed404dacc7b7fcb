#include "game/flow/FlowTypes.h"

#include "game/flow/CooldownTimers.h"
#include "game/flow/StateTransitionManager.h"
#include "game/flow/TransitionScreen.h"

void RegisterFlowTypes(engine::TypeRegistry& types) {
  RegisterStateTransitionTypes(types);
  RegisterTransitionScreenTypes(types);
  RegisterCooldownTypes(types);
}
