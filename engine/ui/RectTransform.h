#pragma once
// Anchored rectangles: where an interface element sits inside its parent's rectangle.
//
// The anchors are two points in the parent's rectangle, as fractions (0,0 bottom-left, 1,1
// top-right). The element's size is the distance between the anchors plus `sizeDelta`; its pivot
// (a fraction of its own rectangle) sits `anchoredPosition` away from the point between the
// anchors that the pivot picks. All of these are in reference units of the canvas (see Canvas);
// the object's transform scale (x, y) scales the element about its pivot, as a pressed button
// grows. Rotation and the transform's position play no part.
//
// The layout (screen rectangle in pixels, origin bottom-left) is cached and recomputed when a
// field, the transform, the parent's layout or the screen changes.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiComponent.h"

namespace engine::ui {

// The anchor presets: a point of the parent's rectangle, or the whole of it.
enum class AnchorPreset {
  TopLeft, TopCenter, TopRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  BottomLeft, BottomCenter, BottomRight,
  Stretch,
};

struct RectLayout {
  Vector2 origin{0, 0};  // the pivot, in screen pixels
  Vector2 scale{1, 1};   // screen pixels per local unit, per axis
  Rect rect;             // the element in local units, relative to its pivot
  Rect screen;           // the element in screen pixels

  Vector2 ToScreen(Vector2 local) const { return origin + scale * local; }
  Vector2 ToLocal(Vector2 screenPoint) const;
};

class RectTransform : public UiComponent {
 public:
  RectTransform() : UiComponent(UiKind::Rect) {}

  const Vector2& anchorMin() const { return anchorMin_; }
  const Vector2& anchorMax() const { return anchorMax_; }
  const Vector2& pivot() const { return pivot_; }
  const Vector2& anchoredPosition() const { return anchoredPosition_; }
  const Vector2& sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(const Vector2& v) { Set(anchorMin_, v); }
  void SetAnchorMax(const Vector2& v) { Set(anchorMax_, v); }
  void SetPivot(const Vector2& v) { Set(pivot_, v); }
  void SetAnchoredPosition(const Vector2& v) { Set(anchoredPosition_, v); }
  void SetSizeDelta(const Vector2& v) { Set(sizeDelta_, v); }

  // Sets the anchored position to (0, 0), then both anchors to the preset's point (or to the
  // parent's corners for Stretch). Pivot and size stay.
  void SetAnchorPreset(AnchorPreset preset);

  // --- layout ---
  const RectLayout& layout() const;
  Rect rect() const { return layout().rect; }
  Rect screenRect() const { return layout().screen; }
  // A screen point (pixels) in local units relative to the pivot, and back.
  Vector2 ScreenToLocal(Vector2 screenPoint) const { return layout().ToLocal(screenPoint); }
  Vector2 LocalToScreen(Vector2 local) const { return layout().ToScreen(local); }
  // The anchored position that would put the pivot on a screen point, with the anchors as they
  // are (an element that follows a finger). Without a parent rectangle: the point itself.
  Vector2 AnchoredPositionAt(Vector2 screenPoint) const;

  // The layout under a parent rectangle whose layout is known (the interface walk passes it down).
  const RectLayout& LayoutUnder(const RectTransform& parent, const RectLayout& parentLayout) const;
  // The layout of a rectangle with no rectangle above it: the whole screen, scaled by its canvas
  // when it carries the root canvas, else one unit per pixel.
  const RectLayout& RootLayout() const;
  // The nearest rectangle on an ancestor object.
  RectTransform* parentRect() const;

 private:
  void Set(Vector2& field, const Vector2& v) {
    if (field != v) field = v, dirty_ = true;
  }

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0, 0};
  Vector2 sizeDelta_{100, 100};

  // What the cached layout was computed from.
  mutable RectLayout layout_;
  mutable bool dirty_ = true;
  mutable std::uint64_t stamp_ = 0;  // bumped at every recompute; children compare it
  mutable std::uint64_t parentKey_ = 0, parentStamp_ = 0;
  mutable std::uint32_t transformChanges_ = 0;
  mutable Vector3 rootKey_{0, 0, 0};  // screen width, height and scale, for a root rectangle
};

}  // namespace engine::ui
