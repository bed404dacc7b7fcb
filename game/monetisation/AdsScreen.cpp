/*
 * Drives a canvas and its group through tweens: OnCreate finds or adds both and hides them, Show
 * starts a fade-in and a delayed fade-out, and Close cuts both short.
 */
#include "game/monetisation/AdsScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"

using engine::ui::Canvas;
using engine::ui::CanvasGroup;

void AdsScreen::OnCreate() {
  canvasGroup = gameObject().GetComponent<CanvasGroup>();
  canvas = gameObject().GetComponent<Canvas>();
  if (!canvasGroup) canvasGroup = gameObject().AddComponent<CanvasGroup>();
  if (!canvas) canvas = gameObject().AddComponent<Canvas>();
  // The canvas may be authored visible in the scene, so the hidden state is set here.
  canvasGroup->alpha = 0;
  SetCovering(false);
  canvas->SetEnabled(false);
}

void AdsScreen::SetCovering(bool covering) {
  canvasGroup->interactable = covering;
  canvasGroup->blocksRaycasts = covering;
}

void AdsScreen::Show() {
  canvas->SetEnabled(true);
  SetCovering(true);
  CanvasGroup* group = canvasGroup.get();
  auto& tweens = engine().Get<engine::TweenManager>();
  auto get = [group] { return group->alpha; };
  auto set = [group](float a) { group->alpha = a; };
  // Both fades are bound to the group, so Close kills them (and the pending fade-out's callback).
  tweens.To(group, get, set, 1.f, delay * 0.5f);
  tweens.To(group, get, set, 0.f, 0.2f).SetDelay(1).OnStart([self = engine::Ref<AdsScreen>(this)] {
    if (self) self->SetCovering(false);
  });
}

void AdsScreen::Close() {
  // The tweens are killed first; a fade still running would write alpha again and undo the reset
  // below.
  engine().Get<engine::TweenManager>().KillTarget(*canvasGroup);
  canvasGroup->alpha = 0;
  SetCovering(false);
  canvas->SetEnabled(false);
}
