#pragma once
// The game's button: turns pointer events into down, up and click wired events, springs while
// pressed, pulses while idle, can ignore touches for a while after each release, and inside a
// scroll view gives the press up once the finger has moved more than 50 pixels.
//
// FixScrollRect, on an element inside a scroll view, passes its drags and scrolls on to the view.
#include "engine/content/WiredEvent.h"
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Curve.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class TypeRegistry;
class Transform;
namespace ui {
class Image;
class ScrollRect;
}  // namespace ui
}  // namespace engine

enum class ScaleWay { Decrease = 0, Increase = 1 };

// How the buttons of one kind feel. Shared by reference.
class ButtonAnimations : public engine::DataAsset {
 public:
  float animStrength = 1.1f;
  bool inputAnim = true;
  float downAnimDuration = 0.1f;
  ScaleWay scaleWay = ScaleWay::Increase;
  engine::Ease downEaseType = engine::Ease::OutQuad;
  float upAnimDuration = 0.1f;
  engine::Ease upEaseType = engine::Ease::OutQuad;
  bool loopAnim = true;
  engine::Curve loopCurve;  // over one pulse: 0 the small scale, 1 the large one
  float duration = 1;       // seconds per pulse
  float interval = 1;       // seconds before each pulse
};

class ButtonHolding : public engine::Component,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IPointerUpHandler,
                      public engine::ui::IPointerClickHandler,
                      public engine::ui::IPointerExitHandler {
 public:
  static constexpr float kDragCancelPixels = 50;

  ButtonAnimations* data = nullptr;  // without it the button does not animate
  engine::WiredEvent<> onDownEvent;
  engine::WiredEvent<> onUpEvent;
  engine::WiredEvent<> onClickEvent;
  bool overrideAnimTarget = false;
  engine::Ref<engine::SceneObject> animTarget;
  bool onScrollRect = false;
  bool blockRaycastingAfterClick = false;
  float blockingDelay = 1;

  bool held() const { return alreadyDown; }
  engine::Transform* scaledTarget() const { return target; }
  const engine::Vector3& restScale() const { return initialScale; }

  void OnPointerDown(const engine::ui::PointerEventData& eventData) override;
  void OnPointerUp(const engine::ui::PointerEventData& eventData) override;
  void OnPointerClick(const engine::ui::PointerEventData& eventData) override;
  void OnPointerExit(const engine::ui::PointerEventData& eventData) override;

  void OnCreate();
  void OnEnable();
  void OnDisable();

 private:
  void StartPulse();
  void Down();
  void Up();
  void SetImageCatches(bool on);
  engine::Routine DragWatch();
  engine::Routine BlockInput();

  engine::Transform* t = nullptr;
  engine::Ref<engine::ui::Image> image;
  bool alreadyDown = false;
  engine::Vector3 startTouchPos{0, 0, 0};
  engine::Vector3 dragTouchPos{0, 0, 0};
  engine::Tween currentTween;
  engine::Transform* target = nullptr;
  engine::Ref<engine::SceneObject> targetObject_;  // what `target` belongs to
  engine::Vector3 initialScale{1, 1, 1};
  int blocking_ = 0;  // blocking routines running
};

class FixScrollRect : public engine::Component,
                      public engine::ui::IBeginDragHandler,
                      public engine::ui::IDragHandler,
                      public engine::ui::IEndDragHandler,
                      public engine::ui::IScrollHandler {
 public:
  engine::Ref<engine::ui::ScrollRect> MainScroll;

  void OnBeginDrag(const engine::ui::PointerEventData& eventData) override;
  void OnDrag(const engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(const engine::ui::PointerEventData& eventData) override;
  void OnScroll(const engine::ui::PointerEventData& eventData) override;
};

