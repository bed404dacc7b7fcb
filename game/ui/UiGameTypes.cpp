#include "game/ui/UiGameTypes.h"

#include "game/ui/ButtonHolding.h"
#include "game/ui/Panels.h"
#include "game/ui/TextBindings.h"

void RegisterGameUiTypes(engine::TypeRegistry& r) {
  RegisterPanelTypes(r);
  RegisterButtonTypes(r);
  RegisterTextBindingTypes(r);
}
