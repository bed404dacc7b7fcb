#pragma once
// The on-screen joystick control: a touch area (the component's own object, with an image that
// catches touches) holding a background and a handle. Pressing or dragging on the touch area sets
// `input` to the pointer's offset from the background's centre over the background's radius
// (per axis, so an oval background gives a full reading at its rim), at most 1 long; the handle
// follows. Releasing sets the input to zero and re-centres the handle.
//
//   input     after the axis option (the other axis zeroed) and the dead zone (shorter than
//             `deadZone` reads as zero; longer than 1 is cut to 1)
//   Direction the input, with snapping applied per axis where asked: a snapped axis reads -1, 0
//             or 1 (0 when the stick points more than 67.5 degrees away from that axis, so two
//             snapped axes give eight directions); a reading longer than 1 is cut to 1
//
// The handle travels `handleRange` background radii at full input. Derived controls override the
// pointer handlers and call these to keep the behaviour; their own start runs StartControl().
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class Canvas;
class Image;
class RectTransform;

enum class AxisOptions : std::uint8_t { Both, Horizontal, Vertical };

class Joystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
 public:
  // --- tuning ---
  float handleRange = 1;  // background radii
  float deadZone = 0;     // input length below which the input is zero
  AxisOptions axisOptions = AxisOptions::Both;
  bool snapX = false;
  bool snapY = false;
  Ref<RectTransform> background;  // a child of the touch area
  Ref<RectTransform> handle;      // a child of the background

  // --- found at start ---
  Ref<Canvas> canvas;
  Ref<Image> backgroundImage;
  Ref<Image> handleImage;

  Vector2 input{0, 0};

  Vector2 Direction() const;
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }

  // The anchored position that puts the background's pivot on a screen point (pixels), with the
  // background's anchors as they are.
  Vector2 ScreenPointToAnchoredPosition(Vector2 screenPoint) const;

  void OnStart() { StartControl(); }
  void OnPointerDown(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;

 protected:
  // Finds the canvas above and the two images, and centres the handle in the background.
  void StartControl();

 private:
  void PlaceHandle();
};

}  // namespace engine::ui
