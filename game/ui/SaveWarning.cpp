#include "game/ui/SaveWarning.h"

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"

void SaveWarning::OnCreate() {
  if (engine::SceneObject* p = panel.get()) p->SetActive(false);
}

void SaveWarning::OnUpdate() {
  const bool saving = engine().Get<engine::SettingsStore>().saving();
  if (!saving && _wasSaving) {
    _shownFor = 0;
    if (engine::SceneObject* p = panel.get()) p->SetActive(true);
  } else if (_shownFor >= 0) {
    // Unscaled: the notice goes away on time even while the game's clock stands still (an ad).
    _shownFor += engine().time().unscaledDeltaTime;
    if (_shownFor >= showSeconds) {
      _shownFor = -1;
      if (engine::SceneObject* p = panel.get()) p->SetActive(false);
    }
  }
  _wasSaving = saving;
}
