// The interface module. Sections: installing and canvases · the walk and hit testing · pointer
// routing (finding handlers, press, move and drag, release, scroll, hover).
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// ---------------------------------------------------------------------------------------------
// Installing and canvases

UiSystem::UiSystem(Engine& engine) : engine_(engine), measure_(ApproximateTextWidth) {
  AddBuiltInSprites(sprites_);
}

UiSystem::~UiSystem() = default;

// A null measure falls back to the approximate widths, and a line height of zero or less to 1.2.
// The generation rises on each call, even with the same values, so widths kept under an older
// number can be told apart as stale.
void UiSystem::SetTextMeasure(TextMeasure measure, float lineHeight) {
  measure_ = measure ? std::move(measure) : TextMeasure(ApproximateTextWidth);
  lineHeight_ = lineHeight > 0 ? lineHeight : 1.2f;
  ++measureGeneration_;
}

// Add a canvas once: the list is not checked for duplicates, and Walk would visit a second entry
// again.
void UiSystem::AddCanvas(Canvas& canvas) { canvases_.emplace_back(&canvas); }

void UiSystem::RemoveCanvas(Canvas& canvas) {
  // Also sweeps out references whose canvas is already gone.
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

// ---------------------------------------------------------------------------------------------
// The walk and hit testing

namespace {

// What a subtree inherits from the objects above it. Visit takes it by value, so a change made for
// one branch does not leak to its siblings.
struct WalkState {
  const Canvas* canvas;
  float alpha;
  bool blocks;
  bool clipped;
  Rect clip;
};

// Goes depth first and records a parent before its children, so children are drawn over it and
// later siblings over earlier ones. An object without a RectTransform passes its parent's
// rectangle on to its children.
void Visit(SceneObject& object, const RectTransform* parentRect, const RectLayout* parentLayout, WalkState st,
           std::vector<UiNode>& out) {
  const UiParts parts = PartsOf(object);
  if (parts.canvas && !parts.canvas->enabled()) return;  // a switched-off part of the canvas
  const RectTransform* rect = parentRect;
  const RectLayout* layout = parentLayout;
  if (parts.rect) {
    layout = parentRect ? &parts.rect->LayoutUnder(*parentRect, *parentLayout) : &parts.rect->RootLayout();
    rect = parts.rect;
  }
  // No rectangle here or above: there is nothing to lay children out in, so the whole branch is
  // left out.
  if (!layout) return;
  if (parts.group && parts.group->isActiveAndEnabled()) {
    // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. An alpha of 3 counts as 1.
    st.alpha *= std::clamp(parts.group->alpha, 0.f, 1.f);
    // Once a group above lets touches through, a group further down cannot turn blocking back on.
    st.blocks = st.blocks && parts.group->blocksRaycasts;
  }
  // Recorded before this object's own mask is applied: a graphic beside a mask is clipped by the
  // masks above it, not by its own.
  if (parts.graphic && parts.graphic->isActiveAndEnabled())
    out.push_back({&object, parts.graphic, layout, st.canvas, st.alpha, st.blocks, st.clipped, st.clip});
  if (parts.mask && parts.mask->isActiveAndEnabled()) {
    // A nested mask can narrow the clip but not widen it.
    st.clip = st.clipped ? st.clip.Intersect(layout->screen) : layout->screen;
    st.clipped = true;
  }
  for (const auto& child : object.children())
    if (child->activeInHierarchy()) Visit(*child, rect, layout, st, out);
}

}  // namespace

// Canvases with a higher sortingOrder come later and so end up on top; equal ones keep the order
// they were added in. The nodes hold plain pointers into the tree, so use them before anything
// changes it.
void UiSystem::Walk(std::vector<UiNode>& out) {
  out.clear();
  sorted_.clear();
  for (const Ref<Canvas>& ref : canvases_)
    if (const Canvas* c = ref.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) sorted_.push_back(c);
  // Stable insertion sort: a handful of canvases, and std::stable_sort would allocate every frame.
  for (size_t i = 1; i < sorted_.size(); ++i)
    for (size_t j = i; j > 0 && sorted_[j]->sortingOrder < sorted_[j - 1]->sortingOrder; --j)
      std::swap(sorted_[j], sorted_[j - 1]);
  for (const Canvas* c : sorted_) Visit(c->gameObject(), nullptr, nullptr, {c, 1, true, false, {}}, out);
}

// Searches the walk backwards, so the first match is the one drawn last. The result points into
// nodes_ and lasts until the next hit test.
const UiNode* UiSystem::HitTestNode(Vector2 p) {
  Walk(nodes_);
  for (size_t i = nodes_.size(); i-- > 0;) {
    const UiNode& n = nodes_[i];
    // Skipping goes on to what lies underneath. Alpha is not looked at, so a fully transparent
    // element can still be hit.
    if (!n.blocksRaycasts || !n.graphic->raycastTarget) continue;
    if (n.clipped && !n.clip.Contains(p)) continue;
    if (n.layout->screen.Contains(p)) return &n;
  }
  return nullptr;
}

SceneObject* UiSystem::HitTest(Vector2 p) {
  const UiNode* n = HitTestNode(p);
  return n ? n->object : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pointer routing

namespace {

// Calls `call` on every active handler of interface I on exactly this object.
template <typename I, typename F>
bool Execute(SceneObject* object, F&& call) {
  if (!object || !object->activeInHierarchy()) return false;
  bool any = false;
  for (size_t i = 0; i < object->components().size(); ++i) {  // handlers may add components
    // Fetched by index each time round, since a handler that adds components may move the list's
    // storage.
    Component* c = object->components()[i].get();
    if (c->doomed() || !c->isActiveAndEnabled()) continue;
    if (I* h = dynamic_cast<I*>(c)) {
      call(*h);
      any = true;
    }
  }
  return any;
}

template <typename I>
bool HasHandler(const SceneObject& object) {
  for (const auto& c : object.components())
    if (!c->doomed() && c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
  return false;
}

// False under a group that is switched to not interactable.
bool Interactable(const SceneObject& object) {
  // Checks up to the root, so an inner interactable group does not override an outer one that is
  // switched off.
  for (const SceneObject* o = &object; o; o = o->parent())
    if (const CanvasGroup* g = PartsOf(*o).group; g && g->isActiveAndEnabled() && !g->interactable) return false;
  return true;
}

// The hit object or its nearest ancestor with a handler of I that may start something.
template <typename I>
SceneObject* FindHandler(SceneObject* from) {
  // A handler that is not interactable is passed over, not a stop: an ancestor outside the
  // switched-off group may still take the event.
  for (SceneObject* o = from; o; o = o->parent())
    if (HasHandler<I>(*o) && Interactable(*o)) return o;
  return nullptr;
}

bool IsUnder(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// Counts an object as its own ancestor, so the result may be a or b itself. Null when the two
// share no root.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
  for (SceneObject* x = a; x; x = x->parent())
    if (IsUnder(b, x)) return x;
  return nullptr;
}

}  // namespace

void UiSystem::OnFrameStart() {
  Input& in = engine_.input();
  const float wheel = in.scrollDelta();
  // A press already claimed (by the debug panel, drawn above the interface) is not the interface's.
  const bool down = in.GetPointerDown() && !in.pointerClaimed();
  if (!down && !pressActive_ && wheel == 0) return;  // nothing to route: no walk
  const Vector2 position = in.pointerPosition();
  const UiNode* node = HitTestNode(position);
  // Handlers may change the tree: keep what the hit found, not the node.
  SceneObject* hit = node ? node->object : nullptr;
  // Scroll runs last, after press, move and release handlers that may have destroyed the hit
  // object, so it reads the object back through this reference.
  const Ref<SceneObject> hitRef(hit);
  const float hitScale = node ? node->canvas->scaleFactor() : 1.f;

  if (down) {
    Press(position, hit, hitScale);
  } else if (pressActive_) {
    data_.pointerCurrent = hitRef;
    Move(position);
  }
  // After its press when a tap began and ended within the frame.
  if (pressActive_ && !in.GetPointer()) Release();
  if (wheel != 0) Scroll(position, wheel, hitRef.get());
}

// Starts a new press from fresh event data; the click count and time are saved first, because the
// series test below needs them.
void UiSystem::Press(Vector2 position, SceneObject* hit, float canvasScale) {
  const double now = engine_.time().unscaledTime;
  const int previousCount = data_.clickCount;
  const double previousTime = data_.clickTime;
  data_ = PointerEventData{};
  data_.position = data_.pressPosition = position;
  data_.pointerCurrent = hit;
  data_.eligibleForClick = true;
  // Set even when nothing was hit: the press is then left unclaimed, but hover still follows the
  // pointer until Release.
  pressActive_ = true;
  pressScale_ = canvasScale;
  if (hit) engine_.input().ClaimPointer();

  UpdateHover(hit);
  if (!hit) return;
  SceneObject* downTarget = FindHandler<IPointerDownHandler>(hit);
  // Release clicks when this object is also the nearest click handler under the pointer. If a
  // child takes the down event and its parent the click, the child is the pressed one and no click
  // is sent.
  SceneObject* pressed = downTarget ? downTarget : FindHandler<IPointerClickHandler>(hit);
  // Measured from the previous press on the same object. With 0.3 s, presses at 1.0, 1.2 and 1.4
  // count 1, 2, 3; one at 1.8 starts again at 1.
  const bool series = pressed && pressed == lastPress_.get() && now - previousTime < doubleTapTime;
  data_.clickCount = series ? previousCount + 1 : 1;
  data_.clickTime = now;
  data_.pointerPress = pressed;
  data_.rawPointerPress = hit;
  data_.pointerDrag = FindHandler<IDragHandler>(hit);
  lastPress_ = pressed;
  Execute<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
  // Sent at the press itself, before it is known whether a drag will follow.
  Execute<IInitializePotentialDragHandler>(data_.pointerDrag.get(), [&](IInitializePotentialDragHandler& h) {
    h.OnInitializePotentialDrag(data_);
  });
}

void UiSystem::Move(Vector2 position) {
  data_.delta = position - data_.position;
  data_.position = position;
  UpdateHover(data_.pointerCurrent.get());
  // Read after the hover handlers have run, as they may have changed the tree.
  SceneObject* drag = data_.pointerDrag.get();
  if (!drag || data_.delta == Vector2(0, 0)) return;
  // The threshold is in canvas units: 10 at a scale factor of 2 means 20 screen pixels. Distance
  // is taken from the press point, so a slow drag made of tiny moves still starts.
  if (!data_.dragging && glm::length(position - data_.pressPosition) >= dragThreshold * pressScale_) {
    data_.dragging = true;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
  }
  if (!data_.dragging) return;
  // A drag taken by something else than the pressed element ends the press: up, and no click.
  if (data_.pointerPress.get() != drag) {
    // Up is sent while pointerPress is still set. If the pressed element is itself the drag
    // target, this is skipped, and lifting over it can still click.
    Execute<IPointerUpHandler>(data_.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    data_.eligibleForClick = false;
    data_.pointerPress = nullptr;
    data_.rawPointerPress = nullptr;
  }
  // Looked up again because the handlers above may have removed the target. The move that begins a
  // drag also sends its first OnDrag.
  Execute<IDragHandler>(data_.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(data_); });
}

// Handlers are called in the order up, click, end of drag, hover exit, and the press fields are
// cleared after the first three so that those handlers can still read them.
void UiSystem::Release() {
  SceneObject* pressed = data_.pointerPress.get();
  Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
  SceneObject* over = data_.pointerCurrent.get();
  SceneObject* clickTarget = over ? FindHandler<IPointerClickHandler>(over) : nullptr;
  if (pressed && pressed == clickTarget && data_.eligibleForClick)
    Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
  if (data_.dragging)
    Execute<IEndDragHandler>(data_.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
  data_.pointerPress = nullptr;
  data_.rawPointerPress = nullptr;
  data_.pointerDrag = nullptr;
  data_.dragging = false;
  data_.eligibleForClick = false;
  pressActive_ = false;
  UpdateHover(nullptr);  // a lifted finger hovers nothing
}

void UiSystem::Scroll(Vector2 position, float steps, SceneObject* hit) {
  if (!hit) return;
  SceneObject* target = FindHandler<IScrollHandler>(hit);
  if (!target) return;
  // During a press, Press or Move has already stored this frame's position.
  if (!pressActive_) data_.position = position;
  data_.scrollDelta = {0, steps};
  Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(data_); });
  // Cleared so that later events do not carry an old wheel step.
  data_.scrollDelta = {0, 0};
}

// Moves hover from the last entered element to the target and tells just the objects whose state
// changes. Going from button A to button B under one panel exits A and enters B; the panel hears
// nothing.
void UiSystem::UpdateHover(SceneObject* target) {
  SceneObject* current = data_.pointerEnter.get();
  if (!target || !current) {
    leaving_.swap(hovered_);  // scratch lists keep their storage: no allocation per move
    hovered_.clear();
    for (const Ref<SceneObject>& h : leaving_)
      Execute<IPointerExitHandler>(h.get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data_); });
    if (!target) {
      data_.pointerEnter = nullptr;
      return;
    }
    current = nullptr;
  }
  if (current == target) return;
  SceneObject* common = CommonRoot(current, target);
  // Collect both paths first: handlers may move things.
  exits_.clear();
  enters_.clear();
  // Both paths run from the innermost object upwards and stop below the common ancestor, which
  // stays hovered.
  for (SceneObject* o = current; o && o != common; o = o->parent()) exits_.emplace_back(o);
  for (SceneObject* o = target; o && o != common; o = o->parent()) enters_.emplace_back(o);
  for (const Ref<SceneObject>& o : exits_) {
    std::erase_if(hovered_, [&](const Ref<SceneObject>& h) { return !h || h == o; });
    Execute<IPointerExitHandler>(o.get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data_); });
  }
  // Exit handlers still see the old pointerEnter, enter handlers the new one.
  data_.pointerEnter = target;
  for (const Ref<SceneObject>& o : enters_) {
    hovered_.push_back(o);
    Execute<IPointerEnterHandler>(o.get(), [&](IPointerEnterHandler& x) { x.OnPointerEnter(data_); });
  }
}

}  // namespace engine::ui
