#include "game/ui/UiGameTypes.h"

#include "game/ui/ButtonHolding.h"
#include "game/ui/Panels.h"
#include "game/ui/TextBindings.h"
#if THRONG_HAS_DATA_BANK
#include "game/ui/LinkTextWithDataBank.h"
#endif

void RegisterGameUiTypes(engine::TypeRegistry& r) {
  RegisterPanelTypes(r);
  RegisterButtonTypes(r);
  RegisterTextBindingTypes(r);
#if THRONG_HAS_DATA_BANK
  LinkTextWithDataBank::Register(r);
#endif
}
