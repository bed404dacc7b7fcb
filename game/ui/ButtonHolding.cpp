/*
 * Pointer events come in through the handlers and end in Down or Up, which raise the wired events
 * and swap one scale tween for another. The flag alreadyDown joins them: Down sets it, Up and
 * OnDisable clear it, and DragWatch polls it to know when to stop. Pulse, press and release share
 * currentTween, so each kills the running tween before starting its own. Their scales derive from
 * the initialScale read in OnCreate, which must therefore run before OnEnable starts a pulse.
 */
#include "game/ui/ButtonHolding.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

using engine::Vector3;
using engine::ui::PointerEventData;

// ---------------------------------------------------------------------------------------------
// ButtonHolding

void ButtonHolding::OnCreate() {
  t = &transform();
  image = gameObject().GetComponent<engine::ui::Image>();
  // The override needs both the flag and a set object; with the flag alone the button scales
  // itself.
  if (overrideAnimTarget && animTarget) {
    target = &animTarget->transform();
    targetObject_ = animTarget;
  } else {
    target = t;
    targetObject_ = &gameObject();
  }
  initialScale = target->localScale();
}

void ButtonHolding::OnEnable() { StartPulse(); }

void ButtonHolding::OnDisable() {
  if (data) {
    currentTween.Kill();
    // A tween killed halfway leaves the target at an in-between size, so the rest scale is put
    // back here. targetObject_ is tested because target is a raw pointer.
    if (targetObject_) target->SetLocalScale(initialScale);
  }
  // The press ends without onUpEvent, and a release arriving later is ignored.
  alreadyDown = false;
  // Routines stop when the object is deactivated: a block cut short there would leave the image
  // deaf for good.
  if (blocking_ > 0 && !gameObject().activeInHierarchy()) {
    blocking_ = 0;
    SetImageCatches(true);
  }
}

void ButtonHolding::StartPulse() {
  if (!data || !data->loopAnim || !targetObject_) return;
  currentTween.Kill();
  engine::Transform* tr = target;
  // With a rest scale of 1 and a strength of 1.1, the pulse runs from about 0.909 to 1.1. The
  // getter below returns this value, not the current scale, so the pulse starts small wherever the
  // target stands.
  const Vector3 small = initialScale / data->animStrength;
  currentTween = engine().Get<engine::TweenManager>()
                     .To(targetObject_.get(), [small] { return small; },
                         [tr](const Vector3& s) { tr->SetLocalScale(s); }, initialScale * data->animStrength,
                         data->duration)
                     .SetEase(data->loopCurve)
                     .SetDelay(data->interval)
                     .OnComplete([self = engine::Ref<ButtonHolding>(this)] {
                       if (self) self->currentTween.Restart(true);
                     });
}

void ButtonHolding::SetImageCatches(bool on) {
  if (engine::ui::Image* i = image.get()) i->raycastTarget = on;
}

void ButtonHolding::OnPointerDown(const PointerEventData&) { Down(); }

void ButtonHolding::OnPointerUp(const PointerEventData&) {
  // Release and exit can both follow one press; the first calls Up, which clears alreadyDown, so
  // the second does nothing.
  if (alreadyDown) Up();
}

void ButtonHolding::OnPointerExit(const PointerEventData&) {
  if (alreadyDown) Up();
}

void ButtonHolding::OnPointerClick(const PointerEventData&) { onClickEvent.Invoke(); }

void ButtonHolding::Down() {
  onDownEvent.Invoke();
  if (onScrollRect) {
    SetImageCatches(true);
    const engine::Vector2 p = engine().input().pointerPosition();
    startTouchPos = {p.x, p.y, 0};
    StartRoutine(DragWatch());
  }
  if (alreadyDown) return;
  if (data && data->inputAnim && targetObject_) {
    currentTween.Kill();
    // At strength 1.1, a rest scale of 1 becomes 1.1 for Increase and about 0.909 for Decrease.
    const Vector3 pressed =
        data->scaleWay == ScaleWay::Increase ? initialScale * data->animStrength : initialScale / data->animStrength;
    currentTween = engine().Get<engine::TweenManager>().ScaleTo(*target, pressed, data->downAnimDuration).SetEase(data->downEaseType);
  }
  alreadyDown = true;
}

void ButtonHolding::Up() {
  onUpEvent.Invoke();
  if (blockRaycastingAfterClick) StartRoutine(BlockInput());
  if (data && data->inputAnim && targetObject_) {
    currentTween.Kill();
    // The pulse resumes once the rest scale is reached. Without inputAnim the press never stopped
    // it, so there is nothing to resume.
    currentTween = engine().Get<engine::TweenManager>()
                       .ScaleTo(*target, initialScale, data->upAnimDuration)
                       .SetEase(data->upEaseType)
                       .OnComplete([self = engine::Ref<ButtonHolding>(this)] {
                         if (self) self->StartPulse();
                       });
  }
  alreadyDown = false;
}

engine::Routine ButtonHolding::DragWatch() {
  while (true) {
    const engine::Vector2 p = engine().input().pointerPosition();
    dragTouchPos = {p.x, p.y, 0};
    // Strictly more than the limit: a move of (30, 40) is exactly 50 pixels and keeps the press,
    // (31, 40) is about 50.6 and ends it.
    if (glm::distance(startTouchPos, dragTouchPos) > kDragCancelPixels) {
      SetImageCatches(false);
      Up();
      co_return;
    }
    co_await engine::NextFrame();
    // Tested after the wait, because Down starts this routine before it sets alreadyDown.
    if (!alreadyDown) co_return;
  }
}

engine::Routine ButtonHolding::BlockInput() {
  ++blocking_;
  SetImageCatches(false);
  co_await engine::WaitSeconds(blockingDelay);
  SetImageCatches(true);
  if (blocking_ > 0) --blocking_;
}

// ---------------------------------------------------------------------------------------------
// FixScrollRect

void FixScrollRect::OnBeginDrag(const PointerEventData& eventData) {
  if (MainScroll) MainScroll->OnBeginDrag(eventData);
}
void FixScrollRect::OnDrag(const PointerEventData& eventData) {
  if (MainScroll) MainScroll->OnDrag(eventData);
}
void FixScrollRect::OnEndDrag(const PointerEventData& eventData) {
  if (MainScroll) MainScroll->OnEndDrag(eventData);
}
void FixScrollRect::OnScroll(const PointerEventData& eventData) {
  if (MainScroll) MainScroll->OnScroll(eventData);
}

// ---------------------------------------------------------------------------------------------

