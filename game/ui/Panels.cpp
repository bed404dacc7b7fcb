/*
 * A panel's visibility rests on its canvas switch and its group's alpha, which Open, Close and
 * CloseAtOnce move together according to useFade and useAnim. OnCreate must run first, as it finds
 * both components. UI_MoveTween is independent: its tween drives the targetPos field, and a
 * callback copies that to the rectangle.
 */
#include "game/ui/Panels.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using engine::ui::Canvas;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;

// ---------------------------------------------------------------------------------------------
// UIBehaviourBase

void UIBehaviourBase::OnCreate() {
  canvasGroup = gameObject().GetComponent<CanvasGroup>();
  canvas = gameObject().GetComponent<Canvas>();
  SetCanvas(enabledOnAwake);
  if (useAnim && anim) anim->SetEnabled(false);
  if (useFade && canvasGroup) canvasGroup->alpha = 0;
}

void UIBehaviourBase::SetCanvas(bool on) {
  if (canvas) canvas->SetEnabled(on);
}

engine::Tween UIBehaviourBase::Fade(float to) {
  CanvasGroup* group = canvasGroup.get();
  if (!group) return {};
  // The library's default ease, on scaled time: fades stand still while the game is paused.
  return engine().Get<engine::TweenManager>().To(
      group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, to, fadeSpeed);
}

void UIBehaviourBase::Open() {
  SetCanvas(true);
  if (useFade) {
    // Stopped first, or its completion would switch off the canvas just enabled.
    _fadeOut.Kill();
    Fade(1);
  }
  if (useAnim && anim) {
    anim->SetEnabled(true);
    anim->Rebind();
    // Set last, so that it acts on the freshly rebound controller.
    anim->SetTrigger(openTrigger);
  }
}

void UIBehaviourBase::Close() {
  if (useFade) {
    _fadeOut = Fade(0).OnComplete([self = engine::Ref<UIBehaviourBase>(this)] {
      if (self) self->SetCanvas(false);
    });
  }
  if (useAnim) {
    // What the player sees is up to the close animation; a fade, if any, still ends it.
    if (anim) anim->SetTrigger(closeTrigger);
    // With an animation and no fade the canvas stays on, since nothing here waits for the
    // animation to end.
    return;
  }
  if (!useFade) SetCanvas(false);
}

void UIBehaviourBase::CloseAtOnce() {
  _fadeOut.Kill();
  if (CanvasGroup* group = canvasGroup.get(); group && useFade) {
    // Open keeps no handle to its fade-in, so it is reached through the group. This comes before
    // the alpha is set, as a live tween would overwrite it.
    engine().Get<engine::TweenManager>().KillTarget(*group);  // a fade-in still running too
    group->alpha = 0;
  }
  if (useAnim && anim) anim->SetEnabled(false);  // as at creation: the next Open rebinds it
  SetCanvas(false);
}

// ---------------------------------------------------------------------------------------------
// UI_MoveTween

void UI_MoveTween::OnEnable() {
  if (!target) target = &engine::ui::RequireRect(gameObject());
  RectTransform* rect = target.get();
  // Placed at the start at once, so the element does not wait out the delay somewhere else.
  rect->SetAnchoredPosition(pointA_offset);
  targetPos = pointA_offset;
  // When speedBased, going from (0, 0) to (300, 0) with a duration of 100 takes 3 seconds.
  currentTween = engine().Get<engine::TweenManager>()
                     .To(this, targetPos, pointB_offset, duration)
                     .From(pointA_offset)
                     .SetEase(easeType)
                     .SetDelay(delay)
                     .SetSpeedBased(speedBased)
                     .OnUpdate([this] {
                       if (RectTransform* r = target.get()) r->SetAnchoredPosition(targetPos);
                     })
                     .OnComplete([this] {
                       if (isLooped) currentTween.Restart(true);
                     });
}

// The callbacks hold a bare this and the tween writes to a member, so it must not outlive the
// component.
void UI_MoveTween::OnDisable() { currentTween.Kill(); }

// ---------------------------------------------------------------------------------------------

