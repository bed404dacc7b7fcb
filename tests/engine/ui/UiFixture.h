#pragma once
// A test world with an interface: a root canvas over the scripted screen (540x960 pixels, half the
// 1080x1920 reference, so one reference unit is half a pixel), helpers to place elements, and
// handler components that write the events they receive into a recorder.
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

namespace ui_test {

using namespace engine::ui;
using engine::SceneObject;
using engine::Vector2;
using testing_support::Recorder;

// Records "<object> <event>" for the pointer events.
struct PointerProbe : engine::Component,
                      IPointerDownHandler,
                      IPointerUpHandler,
                      IPointerClickHandler,
                      IPointerEnterHandler,
                      IPointerExitHandler {
  Recorder* rec = nullptr;
  void Add(const char* what) { rec->Add(gameObject().name() + " " + what); }
  void OnPointerDown(const PointerEventData&) override { Add("down"); }
  void OnPointerUp(const PointerEventData&) override { Add("up"); }
  void OnPointerClick(const PointerEventData&) override { Add("click"); }
  void OnPointerEnter(const PointerEventData&) override { Add("enter"); }
  void OnPointerExit(const PointerEventData&) override { Add("exit"); }
};

// Records the drag family.
struct DragProbe : engine::Component, IBeginDragHandler, IDragHandler, IEndDragHandler, IScrollHandler {
  Recorder* rec = nullptr;
  void Add(const char* what) { rec->Add(gameObject().name() + " " + what); }
  void OnBeginDrag(const PointerEventData&) override { Add("begin-drag"); }
  void OnDrag(const PointerEventData&) override { Add("drag"); }
  void OnEndDrag(const PointerEventData&) override { Add("end-drag"); }
  void OnScroll(const PointerEventData&) override { Add("scroll"); }
};

class UiWorld : public testing_support::TestWorld {
 public:
  UiWorld() {
    canvasObject = Create("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
  }

  UiSystem& ui() { return engine().Get<UiSystem>(); }

  // An element at a point of its parent (anchors and pivot at the centre), position and size in
  // reference units, with an image that catches touches.
  SceneObject* Box(const std::string& name, Vector2 position, Vector2 size, SceneObject* parent = nullptr) {
    SceneObject* o = Create(name, parent ? parent : canvasObject);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    o->AddComponent<Image>();
    return o;
  }
  // A joystick's parts: a touch area over the whole screen (its image catches touches), a
  // background of 200 units at its centre and a handle of 80 inside, neither catching touches.
  struct StickParts {
    SceneObject* area;
    RectTransform* background;
    RectTransform* handle;
  };
  StickParts JoystickParts() {
    SceneObject* area = Box("Touch", {0, 0}, {0, 0});
    auto* rt = area->GetComponent<RectTransform>();
    rt->SetAnchorPreset(AnchorPreset::Stretch);
    rt->SetSizeDelta({0, 0});
    SceneObject* b = Box("Background", {0, 0}, {200, 200}, area);
    b->GetComponent<Image>()->raycastTarget = false;
    SceneObject* h = Box("Handle", {30, -40}, {80, 80}, b);
    h->GetComponent<Image>()->raycastTarget = false;
    return {area, b->GetComponent<RectTransform>(), h->GetComponent<RectTransform>()};
  }
  PointerProbe* Probe(SceneObject* o) {
    auto* p = o->AddComponent<PointerProbe>();
    p->rec = &rec;
    return p;
  }
  DragProbe* Dragger(SceneObject* o) {
    auto* p = o->AddComponent<DragProbe>();
    p->rec = &rec;
    return p;
  }

  // Pointer gestures, one frame per call. Positions in screen pixels.
  void Press(Vector2 p) {
    pointer().Press(p);
    Step();
  }
  void MoveTo(Vector2 p) {
    pointer().MoveTo(p);
    Step();
  }
  void Release() {
    pointer().Release();
    Step();
  }
  void Tap(Vector2 p) {
    Press(p);
    Release();
  }

  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  Recorder rec;
};

// The screen centre of the scripted 540x960 screen.
inline constexpr Vector2 kCentre{270, 480};

}  // namespace ui_test
