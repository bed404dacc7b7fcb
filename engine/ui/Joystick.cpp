#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
// sin(22.5 degrees): an axis reads as pushed while the stick is within 67.5 degrees of it.
constexpr float kSnapShare = 0.38268343f;

float SnapAxis(float value, float length) {
  if (length <= 0 || std::abs(value) < kSnapShare * length) return 0;
  return value > 0 ? 1.f : -1.f;
}
}  // namespace

void Joystick::StartControl() {
  canvas.Reset(gameObject().GetComponentInParent<Canvas>());
  if (!canvas) Log::ErrorF("The joystick on \"{}\" is not under a canvas.", gameObject().name());
  backgroundImage.Reset(background ? background->gameObject().GetComponent<Image>() : nullptr);
  handleImage.Reset(handle ? handle->gameObject().GetComponent<Image>() : nullptr);
  // Pivots at the centres, so the background sits centred under a finger and the handle's
  // anchored position is its offset from the background's centre.
  if (RectTransform* b = background.get()) b->SetPivot({0.5f, 0.5f});
  if (RectTransform* h = handle.get()) {
    h->SetAnchorMin({0.5f, 0.5f});
    h->SetAnchorMax({0.5f, 0.5f});
    h->SetPivot({0.5f, 0.5f});
    h->SetAnchoredPosition({0, 0});
  }
}

Vector2 Joystick::Direction() const {
  if (!snapX && !snapY) return input;
  const float length = glm::length(input);
  Vector2 d{snapX ? SnapAxis(input.x, length) : input.x, snapY ? SnapAxis(input.y, length) : input.y};
  const float snappedLength = glm::length(d);
  return snappedLength > 1 ? d / snappedLength : d;
}

Vector2 Joystick::ScreenPointToAnchoredPosition(Vector2 screenPoint) const {
  const RectTransform* b = background.get();
  return b ? b->AnchoredPositionAt(screenPoint) : screenPoint;
}

void Joystick::OnPointerDown(const PointerEventData& data) { OnDrag(data); }

void Joystick::OnDrag(const PointerEventData& data) {
  const RectTransform* b = background.get();
  if (!b || !canvas) return;
  const RectLayout& layout = b->layout();
  const Vector2 radius = 0.5f * layout.rect.size() * glm::abs(layout.scale);  // pixels, per axis
  if (radius.x <= 0 || radius.y <= 0) return;  // shrunk to nothing (popping in): no reading
  Vector2 v = (data.position - layout.ToScreen(layout.rect.center())) / radius;
  if (axisOptions == AxisOptions::Horizontal) v.y = 0;
  if (axisOptions == AxisOptions::Vertical) v.x = 0;
  const float length = glm::length(v);
  if (length < deadZone) v = {0, 0};
  else if (length > 1) v /= length;
  input = v;
  PlaceHandle();
}

void Joystick::OnPointerUp(const PointerEventData&) {
  input = {0, 0};
  PlaceHandle();
}

void Joystick::PlaceHandle() {
  RectTransform* h = handle.get();
  const RectTransform* b = background.get();
  if (!h || !b) return;
  h->SetAnchoredPosition(input * 0.5f * b->rect().size() * handleRange);
}

}  // namespace engine::ui
