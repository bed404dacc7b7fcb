/*
 * Scrolls a content rectangle behind a view by changing its anchored position. Dragging places the
 * content relative to where it was grabbed, the wheel shifts it in steps, and the late update
 * springs it back from an edge or lets it glide after release. These paths refresh the view and
 * content bounds first, both in the view's local units, because the edge correction is measured
 * from them. Velocity is sampled from the content's movement during a drag and spent once the drag
 * ends.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine::ui {

// Resistance grows with the pull, so the result approaches viewSize without reaching it: a pull of
// 100 on a view of 100 gives (1 - 1 / 1.55) * 100, about 35.5. The sign follows the pull.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  const float stretched = (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize;
  return overStretch < 0 ? -stretched : stretched;
}

// The velocity is both read and written, so the caller must carry it from one step to the next.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  if (dt <= 0) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  // The exact critically damped spring, with its exponential approximated by a cubic.
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  if ((target - current > 0) == (output > target)) {  // never past the target
    output = target;
    velocity = 0;
  }
  return output;
}

RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.get()) return v;
  return &RequireRect(gameObject());
}

void ScrollRect::OnCreate() { RequireRect(gameObject()); }

void ScrollRect::OnDisable() {
  // Dropping the drag and the speed here keeps the content from resuming an old movement when
  // enabled again.
  dragging_ = false;
  velocity_ = {0, 0};
}

void ScrollRect::UpdateBounds() {
  RectTransform* c = content.get();
  if (!c) return;
  const RectTransform* v = view();
  viewBounds_ = v->rect();
  const Rect cs = c->screenRect();
  // Going through screen pixels takes in the content's own scale; a flipped axis is handled by the
  // abs below.
  const Vector2 a = v->ScreenToLocal(cs.min()), b = v->ScreenToLocal(cs.max());
  Vector2 size = glm::abs(b - a);
  Vector2 center = (a + b) * 0.5f;
  // Content smaller than the view counts as the view's size, placed by the content's pivot (a
  // short list pinned at its top stays at the top).
  const Vector2 excess = viewBounds_.size() - size;
  for (int axis = 0; axis < 2; ++axis)
    if (excess[axis] > 0) {
      // For a view of 100 and content of 60 the excess is 40. A pivot of 1 moves the centre down
      // by 20 while the half size grows from 30 to 50, so the top edge stays put.
      center[axis] -= excess[axis] * (c->pivot()[axis] - 0.5f);
      size[axis] = viewBounds_.size()[axis];
    }
  contentBounds_ = {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
}

// Returns the shift that would close the gap left after moving the content by delta, zero on an
// axis that is switched off or has no gap. The 0.001 tolerance ignores rounding noise.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{0, 0};
  if (movementType == ScrollMovement::Unrestricted) return offset;
  const bool axes[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    if (!axes[axis]) continue;
    const float min = contentBounds_.min()[axis] + delta[axis], max = contentBounds_.max()[axis] + delta[axis];
    const float toMin = viewBounds_.min()[axis] - min;  // below 0: a gap at the start of the view
    const float toMax = viewBounds_.max()[axis] - max;  // above 0: a gap at the end
    if (toMin < -0.001f)
      offset[axis] = toMin;
    else if (toMax > 0.001f)
      offset[axis] = toMax;
  }
  return offset;
}

// Needs content to be set. A switched-off axis keeps its current value, and the bounds are
// refreshed after a move so later offset calculations match it.
void ScrollRect::SetContentPosition(Vector2 position) {
  RectTransform* c = content.get();
  const Vector2 current = c->anchoredPosition();
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position == current) return;
  c->SetAnchoredPosition(position);
  UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(const PointerEventData&) { velocity_ = {0, 0}; }

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
  if (!Ready()) return;
  UpdateBounds();
  // Both starting points are kept, so OnDrag derives the position from the whole pointer movement
  // instead of adding up small steps.
  pointerStartLocal_ = view()->ScreenToLocal(data.position);
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& data) {
  if (!dragging_ || !Ready()) return;
  UpdateBounds();
  const Vector2 pointerDelta = view()->ScreenToLocal(data.position) - pointerStartLocal_;
  Vector2 position = contentStart_ + pointerDelta;
  // The bounds describe the content where it is now, so the offset is asked for the move from
  // there to the wanted position.
  const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  if (movementType == ScrollMovement::Elastic)
    for (int axis = 0; axis < 2; ++axis)
      if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], viewBounds_.size()[axis]);
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(const PointerEventData& data) {
  if (!Ready()) return;
  UpdateBounds();
  Vector2 delta{data.scrollDelta.x, -data.scrollDelta.y};  // wheel up shows what lies above
  if (vertical && !horizontal) {
    // A view that scrolls one way takes the stronger of the two wheel axes, so a sideways wheel
    // still moves a vertical list.
    if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
  // Elastic content may pass the edge here; the late update springs it back.
  if (movementType == ScrollMovement::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentPosition(position);
}

void ScrollRect::OnLateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  const float dt = engine().time().unscaledDeltaTime;
  // A zero step would divide by zero in the velocity sample below.
  if (dt <= 0) return;
  UpdateBounds();
  const Vector2 offset = CalculateOffset({0, 0});
  if (!dragging_ && (offset != Vector2(0, 0) || velocity_ != Vector2(0, 0))) {
    Vector2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == ScrollMovement::Elastic && offset[axis] != 0) {
        float speed = velocity_[axis];
        position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
        if (std::abs(speed) < 1) speed = 0;
        velocity_[axis] = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: a rate of 0.25
        // leaves half the speed after half a second and a quarter after a full one.
        velocity_[axis] *= std::pow(decelerationRate, dt);
        // Exponential decay would never reach zero, so a speed below 1 unit per second ends the
        // glide.
        if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0;
      }
    }
    if (movementType == ScrollMovement::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentPosition(position);
  }
  if (dragging_ && inertia) {
    const Vector2 moved = (c->anchoredPosition() - previousPosition_) / dt;
    // The blend smooths out jitter in the drag: a 0.02 s frame moves the velocity a fifth of the
    // way to the new sample. The cap at 1 stops long frames from overshooting it.
    velocity_ += (moved - velocity_) * std::min(1.f, dt * 10);
  }
  // Recorded outside drags too, so the first sample of a new drag does not include earlier
  // scrolling.
  previousPosition_ = c->anchoredPosition();
}

}  // namespace engine::ui
