/*
 * Show arms a watch that OnUpdate checks each frame, and Hide ends it, called either from outside
 * or by OnUpdate once the drag is long enough.
 */
#include "game/ui/DragHint.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/store/SettingsStore.h"

void DragHint::OnCreate() {
  if (engine::SceneObject* h = hint.get()) h->SetActive(false);
}

void DragHint::Show() {
  const int level = engine().Get<engine::SettingsStore>().GetInt("CurrentLevelID", 0);
  if (level >= untilLevel) return;
  _watching = true;
  _pressed = false;
  if (engine::SceneObject* h = hint.get()) h->SetActive(true);
}

void DragHint::Hide() {
  _watching = false;
  if (engine::SceneObject* h = hint.get()) h->SetActive(false);
}

void DragHint::OnUpdate() {
  if (!_watching) return;
  const engine::Input& input = engine().input();
  if (input.GetPointerDown()) {
    _pressed = true;
    _pressedAt = input.pointerPosition();
  }
  if (!input.GetPointer() || input.pointerClaimed()) {
    _pressed = false;
    return;
  }
  // Only horizontal travel counts: with dragPixels at 40, going from x 300 to 260 hides the hint,
  // while a vertical move does not.
  if (_pressed && std::abs(input.pointerPosition().x - _pressedAt.x) >= dragPixels) Hide();
}
