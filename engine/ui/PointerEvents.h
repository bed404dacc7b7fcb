#pragma once
// Pointer events from the primary pointer, and the handler interfaces components implement to
// receive them. Only handler components carry these interfaces.
//
// A press goes to the topmost element that catches touches under the pointer (see UiSystem). Each
// event goes to the handlers on the hit object, or, when it has none, on its nearest ancestor
// that has one (a button's label passes its press on to the button). Drags go to the nearest drag
// handler up the tree, so a scroll view receives drags that start on its buttons unless the
// button handles drags itself (and forwards them).
//
// Order for a tap: enter, down, up, click, exit. A press that leaves the element and lifts
// elsewhere: enter, down, exit, up (no click). Once a drag starts on a parent drag handler, the
// pressed element receives its up at once and no click.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine::ui {

struct PointerEventData {
  Vector2 position{0, 0};       // pixels, origin bottom-left
  Vector2 delta{0, 0};          // movement since the last frame
  Vector2 pressPosition{0, 0};  // where the press began
  Vector2 scrollDelta{0, 0};    // wheel steps (y: up is positive), for scroll events
  Ref<SceneObject> pointerPress;     // the object that received the down (or handles the click)
  Ref<SceneObject> rawPointerPress;  // the object hit at the press
  Ref<SceneObject> pointerDrag;      // the object receiving the drag events
  Ref<SceneObject> pointerEnter;     // the deepest object under the pointer
  Ref<SceneObject> pointerCurrent;   // the object hit this frame
  bool dragging = false;
  bool eligibleForClick = false;  // still on course for a click
  int clickCount = 0;             // 2 for the second press of a double tap
  double clickTime = 0;           // unscaled time of the last press
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};
// Released over the element that was pressed; follows the up.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};
// Enter and exit go to every object on the path from the hit object up to the first one shared
// with the previous hit, so moving onto a child does not exit its parent.
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& data) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& data) = 0;
};
// At the press, to the object that will receive the drag (a scroll view stops gliding).
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(const PointerEventData& data) = 0;
};
// Once the pointer has moved the drag threshold from the press position.
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& data) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& data) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& data) = 0;
};
// The wheel, over the element under the pointer (held or not).
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& data) = 0;
};

}  // namespace engine::ui
