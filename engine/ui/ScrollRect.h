#pragma once
// A scroll view: dragging moves its content inside the viewport; on release the content glides on
// and slows down (inertia), and content pulled past an edge stretches with resistance and springs
// back (elastic), or stops at the edge (clamped). Runs on unscaled time, so it scrolls while the
// game is paused. Elements inside can forward their drags to it by calling its handlers.
//
// Put a RectMask on the viewport to clip the content to it, and a graphic (a transparent image
// will do) on the view so that presses between the items reach it.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: the scroll view's own rectangle
  bool horizontal = true;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Elastic;
  float elasticity = 0.1f;         // seconds, about, for the spring back to the edge
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second of gliding
  float scrollSensitivity = 60;     // reference units per wheel step

  const Vector2& velocity() const { return velocity_; }  // content units per second
  void StopMovement() { velocity_ = {0, 0}; }
  bool dragging() const { return dragging_; }

  void OnInitializePotentialDrag(const PointerEventData& data) override;
  void OnBeginDrag(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnEndDrag(const PointerEventData& data) override;
  void OnScroll(const PointerEventData& data) override;

  void OnCreate();
  void OnDisable();
  void OnLateUpdate();

  // How far the content must move to sit within the viewport after moving by `delta` (content
  // units); zero when it does, or when the movement is unrestricted.
  Vector2 CalculateOffset(Vector2 delta) const;

 private:
  RectTransform* view() const;
  bool Ready() const { return isActiveAndEnabled() && content; }
  void UpdateBounds();
  void SetContentPosition(Vector2 position);

  Vector2 velocity_{0, 0};
  bool dragging_ = false;
  Vector2 pointerStartLocal_{0, 0};
  Vector2 contentStart_{0, 0};
  Vector2 previousPosition_{0, 0};
  Rect viewBounds_, contentBounds_;  // in the viewport's local units
};

// The distance the content moves when dragged `overStretch` past an edge of a view `viewSize`
// long: ever less for every further unit.
float RubberDelta(float overStretch, float viewSize);
// A critically damped spring towards `target` (no overshoot); `velocity` carries between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace engine::ui
